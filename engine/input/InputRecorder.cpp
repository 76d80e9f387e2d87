/*
 * Writes input as text: a JSON header line, then one line per recorded frame. Open creates a file
 * the recorder owns and passes it to Begin, which can also take a caller's stream that must then
 * outlive the recording. Record appends to whichever stream is current, and Close ends the
 * recording.
 */
#include "engine/input/InputRecorder.h"

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>

namespace engine {

namespace {

// Appends the shortest text that reads back as exactly v.
char* PutFloat(char* p, char* end, float v) {
  *p++ = ' ';
  auto r = std::to_chars(p, end, v);
  return r.ptr;
}

char* PutText(char* p, const char* s) {
  const size_t n = std::strlen(s);
  std::memcpy(p, s, n);
  return p + n;
}

}  // namespace

InputRecorder::~InputRecorder() {
  Close();
}

bool InputRecorder::Open(const std::filesystem::path& file, const InputRecordingHeader& header,
                         std::string* error) {
  Close();
  std::error_code ec;
  // The error code is not checked here, since a missing directory makes opening the file fail just
  // below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  auto f = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*f) {
    if (error) *error = file.string() + ": cannot write the input recording";
    return false;
  }
  file_ = std::move(f);
  Begin(*file_, header);
  return true;
}

void InputRecorder::Begin(std::ostream& out, const InputRecordingHeader& header) {
  out_ = &out;
  frames_ = 0;
  nlohmann::json h = {
      {"format", "mergecrowd-input"}, {"version", 1}, {"scene", header.scene}, {"seed", header.seed}};
  out << h.dump() << '\n';
}

void InputRecorder::Record(float frameSeconds, const InputState& in) {
  if (!out_) return;
  char buf[256];
  char* const end = buf + sizeof(buf);
  char* p = buf;
  auto r = std::to_chars(p, end, frameSeconds);
  p = r.ptr;
  p = PutFloat(p, end, in.pointerPosition.x);
  p = PutFloat(p, end, in.pointerPosition.y);
  *p++ = ' ';
  char* const flags = p;
  if (in.pointerDown) *p++ = 'd';
  if (in.pointerHeld) *p++ = 'h';
  if (in.pointerUp) *p++ = 'u';
  if (in.submit) *p++ = 'e';
  // The placeholder keeps the flags column present when nothing is pressed.
  if (p == flags) *p++ = '-';

  // The first frame writes every tracked value and later ones only changes, so a reader must carry
  // values forward. A first frame may read "0.5 10 20 dh s 800 600 r 0 0 0 g 0".
  const bool first = frames_ == 0;
  if (first || in.screenSize != lastScreen_) {
    p = PutText(p, " s");
    p = PutFloat(p, end, in.screenSize.x);
    p = PutFloat(p, end, in.screenSize.y);
    lastScreen_ = in.screenSize;
  }
  if (first || in.rotationRate != lastRotation_) {
    p = PutText(p, " r");
    p = PutFloat(p, end, in.rotationRate.x);
    p = PutFloat(p, end, in.rotationRate.y);
    p = PutFloat(p, end, in.rotationRate.z);
    lastRotation_ = in.rotationRate;
  }
  if (first || in.hasGyroscope != lastGyro_) {
    p = PutText(p, in.hasGyroscope ? " g 1" : " g 0");
    lastGyro_ = in.hasGyroscope;
  }
  if (in.backspaces > 0) {
    p = PutText(p, " k ");
    p = std::to_chars(p, end, in.backspaces).ptr;
  }
  out_->write(buf, p - buf);
  // Text has no length limit, so it bypasses buf. JSON escapes line breaks, which keeps the frame
  // on one line, and the replace handler substitutes invalid UTF-8 instead of throwing.
  if (!in.textInput.empty()) {
    // rare: typed text is written as a JSON string so any character survives
    *out_ << " t "
          << nlohmann::json(in.textInput).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  out_->put('\n');
  ++frames_;
}

bool InputRecorder::Close() {
  if (!out_) return true;
  out_->flush();
  // Stream errors stick, so this also reports a write that failed in an earlier frame. It must be
  // read before file_ is destroyed, as out_ may point to it.
  const bool ok = static_cast<bool>(*out_);
  out_ = nullptr;
  if (file_) {
    file_->close();
    file_.reset();
  }
  return ok;
}

}  // namespace engine
