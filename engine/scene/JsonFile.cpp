#include "engine/scene/JsonFile.h"

#include <fstream>
#include <system_error>

#include "engine/core/ReadWhole.h"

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

namespace {

// The checker's pass that also builds the document: one reading of the text, not a check and a parse.
// The events are those of nlohmann's own document builder; a refusal leaves the partial document.
class Builder : public PositionChecker {
 public:
  Builder(std::string_view text, Json& root) : PositionChecker(text), root_(root) {}

  bool null() override { return Add(nullptr); }
  bool boolean(bool v) override { return Add(v); }
  bool number_integer(number_integer_t v) override { return Add(v); }
  bool number_unsigned(number_unsigned_t v) override { return Add(v); }
  bool number_float(number_float_t v, const string_t&) override { return Add(v); }
  bool string(string_t& v) override { return Add(std::move(v)); }
  bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t n) override {
    if (!PositionChecker::start_object(n)) return false;
    open_.push_back(Add(Json::value_t::object));
    return true;
  }
  bool key(string_t& k) override {
    slot_ = &(*open_.back())[std::move(k)];
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return PositionChecker::end_object();
  }
  bool start_array(std::size_t n) override {
    if (!PositionChecker::start_array(n)) return false;
    open_.push_back(Add(Json::value_t::array));
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return PositionChecker::end_array();
  }

 private:
  // Puts a value where the text has it (the root, the next element of an array, the value of the last
  // key of an object) and returns where it went.
  template <class V>
  Json* Add(V&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.emplace_back(std::forward<V>(v));
      return &parent.back();
    }
    *slot_ = Json(std::forward<V>(v));
    return slot_;
  }

  Json& root_;
  std::vector<Json*> open_;  // the objects and arrays being filled, innermost last
  Json* slot_ = nullptr;     // the value of the last key read
};

}  // namespace

bool Parse(std::string_view text, const std::string& fileName, Json& out, std::vector<DataError>& errors) {
  Json doc;
  Builder build(text, doc);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &build);
  } catch (const std::exception& e) {
    build.problem = e.what();
  }
  if (!ok) {
    errors.push_back(
        {fileName, "$", "not valid JSON: " + (build.problem.empty() ? "unreadable" : build.problem)});
    return false;
  }
  out = std::move(doc);
  return true;
}

bool Load(const fs::path& file, Json& out, std::vector<DataError>& errors) {
  const std::string name = file.string();
  if (std::string why = CheckPath(file); !why.empty()) {
    errors.push_back({name, "$", why});
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (!in || !ReadWhole(in, text)) {
    errors.push_back({name, "$", "cannot read the file"});
    return false;
  }
  return Parse(text, name, out, errors);
}

}  // namespace engine::json_file
