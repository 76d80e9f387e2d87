#include "engine/scene/JsonFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine::json_file {

namespace fs = std::filesystem;

namespace {

// A reading pass that builds nothing: it stops at the first syntax error, number out of range or
// nesting beyond the limit, and remembers where that was.
class Checker : public nlohmann::json_sax<Json> {
 public:
  std::string problem;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    (void)position;
    problem = ex.what();
    return false;
  }

 private:
  bool Enter() {
    if (++depth_ > kMaxJsonDepth) {
      problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    return true;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

// Line and column (from 1) of a byte offset of text.
std::string Where(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the checker stopped: the parser's messages carry their position, the depth limit does not.
class PositionChecker : public Checker {
 public:
  explicit PositionChecker(std::string_view text) : text_(text) {}
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& ex) override {
    Checker::parse_error(position, token, ex);
    if (ex.id == 406)  // a number out of range: the parser's message has no position
      problem += " at " + Where(text_, position > 0 ? position - 1 : 0);
    return false;
  }

 private:
  std::string_view text_;
};

}  // namespace

std::string CheckPath(const fs::path& path) {
  if (HoldsNul(path.native())) return "the file name holds a NUL character";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return "file not found";
  if (fs::is_directory(st)) return "is a folder, not a file";
  if (!fs::is_regular_file(st)) return "not a regular file";
  return {};
}

bool Parse(std::string_view text, const std::string& fileName, Json& out, std::vector<DataError>& errors) {
  PositionChecker check(text);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &check);
  } catch (const std::exception& e) {
    check.problem = e.what();
  }
  if (!ok) {
    errors.push_back(
        {fileName, "$", "not valid JSON: " + (check.problem.empty() ? "unreadable" : check.problem)});
    return false;
  }
  try {
    out = Json::parse(text);
  } catch (const std::exception& e) {
    errors.push_back({fileName, "$", std::string("not valid JSON: ") + e.what()});
    return false;
  }
  return true;
}

bool Load(const fs::path& file, Json& out, std::vector<DataError>& errors) {
  const std::string name = file.string();
  if (std::string why = CheckPath(file); !why.empty()) {
    errors.push_back({name, "$", why});
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    errors.push_back({name, "$", "cannot read the file"});
    return false;
  }
  return Parse(text.view(), name, out, errors);
}

}  // namespace engine::json_file
