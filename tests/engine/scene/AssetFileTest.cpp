/*
 * Runs the asset validator over small folders written to a temporary directory and checks the
 * errors it returns. The table-driven suite gives it one faulty layout per case and looks for an
 * error with the right file, position and message. Two further tests probe the depth limits from
 * both sides: templates that are too deep only once they are combined, and deep but acceptable
 * data that must give no error. When an expectation fails, the complete error list is printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/AssetValidator.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Project.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Wraps leaf in the given number of parent objects, from the inside out: Nested(2, "{}") is an
// object whose child has the child {}. Each level adds two levels of JSON, the object and its
// children array, so 5000 levels make 10000 levels of JSON around the leaf.
std::string Nested(int levels, const std::string& leaf) {
  std::string s = leaf;
  for (int i = 0; i < levels; ++i) s = R"({"name": "n", "children": [)" + s + "]}";
  return s;
}

// One and the same error must match on file, path and message. The file is compared by its end
// because the temporary folder in front of it differs from run to run; the size check comes first,
// since the subtraction would wrap around for a shorter name. The path must be equal, while the
// message need only contain the text.
bool HasError(const std::vector<DataError>& errors, const std::string& fileEnd, const std::string& path,
              const std::string& message) {
  for (const auto& e : errors)
    if (e.file.size() >= fileEnd.size() &&
        e.file.compare(e.file.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0 && e.path == path &&
        e.message.find(message) != std::string::npos)
      return true;
  return false;
}

std::string Dump(const std::vector<DataError>& errors) {
  std::string s;
  for (const auto& e : errors) s += e.ToString() + "\n";
  return s;
}

// Each case lays out a small assets folder; validating all of it must report the fault (and not crash).
struct FileCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // relative path -> content ("/" = a folder)
  std::string file;                                        // the file the error names (its end)
  std::string path;
  std::string message;
};

class BadAssetFiles : public testing::TestWithParam<FileCase> {};

TEST_P(BadAssetFiles, AreReportedWithFileAndPosition) {
  const FileCase& c = GetParam();
  test_support::TempDir dir;
  bool hasProject = false;
  for (const auto& [rel, content] : c.files) {
    // rfind with position 0 is a "starts with" test. A case that brings its own project.json, even
    // as a folder, keeps it; the others get an empty one below.
    hasProject = hasProject || rel.rfind("project.json", 0) == 0;
    if (content == "/")
      std::filesystem::create_directories(dir.path() / rel);
    else
      dir.Write(rel, content);
  }
  if (!hasProject) dir.Write("project.json", "{}");
  LogCapture quiet;
  const auto errors = AssetValidator::ValidateAll(dir.path());
  EXPECT_TRUE(HasError(errors, c.file, c.path, c.message)) << Dump(errors);
}

// The brackets balance, so this is valid JSON and only its depth can be the reason to refuse it.
const std::string kDeepComment = std::string(300, '[') + std::string(300, ']');

// Faults that keep a file from being read as a document (a number such as 1e400, beyond the range
// of double, a folder in its place, too much nesting) are expected at "$"; a bad value in a
// readable document is expected at its own path. A listed scene that is a folder is blamed on
// project.json, which lists it. Case names become part of the test names, so they must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAssetFiles,
    testing::Values(FileCase{"NumberBeyondDoubleInScene",
                             {{"scenes/S.json", "{\"objects\": [\n {\"position\": [0, 0, 1e400]}]}"}},
                             "scenes/S.json",
                             "$",
                             "line 2, column"},
                    FileCase{"NumberBeyondDoubleInProject",
                             {{"project.json", "{\"fixedStep\": -1e400}"}},
                             "project.json",
                             "$",
                             "line 1, column"},
                    FileCase{"ProjectIsAFolder", {{"project.json", "/"}}, "project.json", "$", "is a folder"},
                    FileCase{
                        "TemplateIsAFolder",
                        {{"templates/X.json", "/"}, {"scenes/S.json", R"({"objects": [{"template": "X"}]})"}},
                        "templates/X.json",
                        "$",
                        "is a folder"},
                    FileCase{"BuildListSceneIsAFolder",
                             {{"project.json", R"({"scenes": ["S"]})"}, {"scenes/S.json", "/"}},
                             "project.json",
                             "$.scenes",
                             "is a folder"},
                    FileCase{"TemplateNameWithNul",
                             {{"templates/a.json", "{}"},
                              {"scenes/S.json", R"({"objects": [{"template": "a\u0000b"}]})"}},
                             "scenes/S.json",
                             "$.objects[0].template",
                             "NUL"},
                    FileCase{"DeepJsonInATemplateComment",
                             {{"templates/T.json", "{\"comment\": " + kDeepComment + "}"}},
                             "templates/T.json",
                             "$",
                             "nested deeper than"},
                    FileCase{"DeepChildrenInAScene",
                             {{"scenes/S.json", "{\"objects\": [" + Nested(5000, "{}") + "]}"}},
                             "scenes/S.json",
                             "$",
                             "nested deeper than"},
                    FileCase{"TinyFixedStep",
                             {{"project.json", R"({"fixedStep": 1e-9})"}},
                             "project.json",
                             "$.fixedStep",
                             "between 0.001 and 0.1"},
                    FileCase{"HugeFixedStep",
                             {{"project.json", R"({"fixedStep": 5})"}},
                             "project.json",
                             "$.fixedStep",
                             "between 0.001 and 0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetFiles, ObjectNestingLimitNamesTheDeepestPath) {
  // the path of the refused object lies deep inside the template: check its start only
  test_support::TempDir dir;
  dir.Write("project.json", "{}");
  // Each file alone has 61 objects on its deepest path, below the limit of 100. Put together they
  // have 121: the 60 wrappers in Top, the object that instances Leaf, and the 60 objects below
  // Leaf's root.
  dir.Write("templates/Leaf.json", Nested(60, "{}"));
  dir.Write("templates/Top.json", Nested(60, R"({"template": "Leaf"})"));
  LogCapture quiet;
  const auto errors = AssetValidator::ValidateAll(dir.path());
  ASSERT_FALSE(errors.empty());
  bool found = false;
  for (const auto& e : errors)
    found = found || (e.message.find("objects nested deeper than 100 levels") != std::string::npos &&
                      e.path.rfind("$.children[0]", 0) == 0);
  EXPECT_TRUE(found) << Dump(errors);
}

TEST(AssetFiles, TheLimitsLeaveRoomForRealData) {
  test_support::TempDir dir;
  dir.Write("project.json", R"({"fixedStep": 0.001})");
  // 91 nested objects stay under the limit of 100, and the 183 levels of JSON they make with the
  // scene's own object and array must pass the JSON depth check too. The fixedStep above is the
  // lowest value the range allows.
  dir.Write("scenes/S.json", "{\"objects\": [" + Nested(90, "{}") + "]}");
  LogCapture quiet;
  const auto errors = AssetValidator::ValidateAll(dir.path());
  EXPECT_TRUE(errors.empty()) << Dump(errors);
}

}  // namespace
