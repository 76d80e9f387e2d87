// project.json: any text must be refused with errors or read, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/JsonFile.h"
#include "engine/scene/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::DataError> errors;
  engine::Json doc;
  if (!engine::json_file::Parse(text, "project.json", doc, errors)) return 0;
  auto project = engine::Project::FromJson(doc, "project.json", errors);
  const float step = project->FixedStep();
  // The range test is written positively and then negated so that NaN traps too: NaN fails both
  // comparisons, whereas testing for "below or above" would let it through.
  if (!(step >= engine::Project::kMinFixedStep && step <= engine::Project::kMaxFixedStep)) __builtin_trap();
  return 0;
}
