#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/JsonFile.h"

using namespace engine;

namespace {

// The one-pass reader builds the document nlohmann's own parser builds, value for value and type for
// type (an unsigned stays unsigned, 1.0 stays a float, the last of two equal keys wins).
class JsonReading : public testing::TestWithParam<const char*> {};

TEST_P(JsonReading, BuildsWhatTheLibraryParserBuilds) {
  const std::string text = GetParam();
  Json read = "untouched";
  std::vector<DataError> errors;
  ASSERT_TRUE(json_file::Parse(text, "t.json", read, errors)) << (errors.empty() ? "" : errors[0].ToString());
  EXPECT_TRUE(errors.empty());
  const Json expected = Json::parse(text);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(read.dump(), expected.dump());
  EXPECT_EQ(read.type(), expected.type());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReading,
    testing::Values(
        "null", "true", "-7", "18446744073709551615", "1.0", "\"a\\u00e9\\n\"", "[]", "{}",
        R"([1, [2, [3, []]], {"a": [{}]}])",
        R"({"name": "Unit", "position": [0, 1.5, -2], "children": [{"name": "Body", "active": false,
                        "components": [{"type": "Animator", "controller": "Unit", "speed": 1e-3}]}]})",
        R"({"k": 1, "k": 2, "z": {"k": [true, null]}})"));

// A refused text leaves the output as it was, with one error naming the file.
TEST(JsonReadingRefusal, LeavesTheOutputAlone) {
  for (const char* text : {R"({"a": [1, 2})", R"({"a": 1e400})", "[1] 2", ""}) {
    Json out = "untouched";
    std::vector<DataError> errors;
    EXPECT_FALSE(json_file::Parse(text, "bad.json", out, errors)) << text;
    EXPECT_EQ(out, "untouched") << text;
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_EQ(errors[0].file, "bad.json");
    EXPECT_EQ(errors[0].path, "$");
  }
}

}  // namespace
