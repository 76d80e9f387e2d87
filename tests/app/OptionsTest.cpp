/*
 * Checks how command-line text becomes options and numbers, first piece by piece and then through
 * whole commands. The first three tests run tables of inputs through app::ParseOptions,
 * app::ParseWholeNumber and app::ParseNumber and compare both the verdict and the parsed result.
 * The last one hands complete commands to app::RunCli and looks at the exit code and the text on
 * the error stream. Each row starts from fresh variables, so its result does not lean on the
 * variables of the row before.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace {

TEST(OptionsTest, ParsesValuesFlagsWordsAndHelp) {
  using Args = std::vector<std::string>;
  // The rows pin down which rule wins. An option that needs a value takes the next argument
  // whatever it looks like, so {"--scene", "--fast"} gives the scene "--fast" and leaves the flag
  // unset. After "--" even "--help" is a plain word. A request for help beats an unknown option,
  // so {"--bogus", "--help"} succeeds while {"--bogus"} alone fails.
  const struct {
    Args args;
    bool ok;
    const char* scene;  // value of --scene (null when absent)
    bool fast;
    Args words;
    bool help;
    std::string error;  // the message when !ok
  } table[] = {
      {{}, true, nullptr, false, {}, false, ""},
      {{"--scene", "Level 1", "--fast"}, true, "Level 1", true, {}, false, ""},
      {{"--scene=Level 2", "a", "-5"}, true, "Level 2", false, {"a", "-5"}, false, ""},
      {{"--scene", "--fast"}, true, "--fast", false, {}, false, ""},
      {{"--", "--scene", "x"}, true, nullptr, false, {"--scene", "x"}, false, ""},
      {{"--scene=", "w"}, true, "", false, {"w"}, false, ""},
      {{"--bogus", "--help"}, true, nullptr, false, {}, true, ""},
      {{"x", "-h"}, true, nullptr, false, {}, true, ""},
      {{"--", "--help"}, true, nullptr, false, {"--help"}, false, ""},
      {{"--scene"}, false, nullptr, false, {}, false, "--scene needs a value"},
      {{"--bogus"}, false, nullptr, false, {}, false, "unexpected argument '--bogus'"},
      {{"--scene", "a", "--scene", "b"}, false, nullptr, false, {}, false, "--scene is given twice"},
      {{"--fast=1"}, false, nullptr, false, {}, false, "--fast takes no value"},
      {{"--fast", "--fast"}, false, nullptr, false, {}, false, "--fast is given twice"},
  };
  for (const auto& row : table) {
    std::string error;
    // The false marks --fast as an option without a value; --scene leaves that field at its
    // default and takes one.
    const auto parsed = app::ParseOptions(row.args, {{"--scene"}, {"--fast", false}}, error);
    const std::string name = row.args.empty() ? "(nothing)" : row.args.front() + "...";
    // Fatal on purpose: parsed is dereferenced below, which is only valid when it holds a value.
    ASSERT_EQ(parsed.has_value(), row.ok) << name << ": " << error;
    if (!row.ok) {
      EXPECT_EQ(error, row.error) << name;
      continue;
    }
    EXPECT_EQ(parsed->help, row.help) << name;
    // With help asked for, the rest of the result is left open: the row {"x", "-h"} lists no words
    // although "x" was given.
    if (row.help) continue;
    // Null and "" must stay apart: "--scene=" is a value that is present but empty. The null
    // pointer is turned into nullopt first, since a std::string cannot be built from it.
    EXPECT_EQ(parsed->Value("--scene"), row.scene ? std::optional<std::string>(row.scene) : std::nullopt)
        << name;
    EXPECT_EQ(parsed->Flag("--fast"), row.fast) << name;
    EXPECT_EQ(parsed->words, row.words) << name;
  }
}

TEST(OptionsTest, WholeNumbers) {
  // The largest accepted text is 2^64 - 1, and the row after it is one higher, where a careless
  // parser would wrap to 0.
  const struct {
    const char* text;
    bool ok;
    uint64_t value;
  } table[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"007", true, 7},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-3", false, 0},
      {"+3", false, 0},
      {" 3", false, 0},
      {"3 ", false, 0},
      {"1.5", false, 0},
      {"1e30", false, 0},
      {"0x10", false, 0},
      {"nan", false, 0},
  };
  for (const auto& row : table) {
    // A starting value that no row expects, so a write made by a refused parse shows up.
    uint64_t v = 12345;
    EXPECT_EQ(app::ParseWholeNumber(row.text, v), row.ok) << row.text;
    EXPECT_EQ(v, row.ok ? row.value : 12345u) << row.text << ": a refused text leaves the value alone";
  }
  uint64_t v = 0;
  // Both bounds belong to the range: 16 and 16384 pass, while 15 and 16385, one step outside, are
  // refused.
  EXPECT_TRUE(app::ParseWholeNumber("16", 16, 16384, v));
  EXPECT_TRUE(app::ParseWholeNumber("16384", 16, 16384, v));
  EXPECT_FALSE(app::ParseWholeNumber("15", 16, 16384, v));
  EXPECT_FALSE(app::ParseWholeNumber("16385", 16, 16384, v));
}

TEST(OptionsTest, FiniteNumbers) {
  // "1e400" is well formed but beyond the largest double, about 1.8e308, and must not come back as
  // infinity. "0x1p3" is refused although strtod would read it as 8.
  const struct {
    const char* text;
    bool ok;
    double value;
  } table[] = {
      {"1.5", true, 1.5}, {"-2", true, -2},  {"3e2", true, 300},  {"0", true, 0},      {".5", true, 0.5},
      {"nan", false, 0},  {"inf", false, 0}, {"-inf", false, 0},  {"1e400", false, 0}, {"", false, 0},
      {"1.5s", false, 0}, {" 1", false, 0},  {"0x1p3", false, 0},
  };
  for (const auto& row : table) {
    double v = -7;
    EXPECT_EQ(app::ParseNumber(row.text, v), row.ok) << row.text;
    EXPECT_DOUBLE_EQ(v, row.ok ? row.value : -7.0) << row.text;
  }
}

// Every command reads its numbers the same way: a bad seed or a number that must be finite is bad usage.
TEST(OptionsTest, CommandsRefuseBadNumbersWithExitTwo) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } table[] = {
      {{"run", "--seed", "1.5"}, "--seed takes a whole number"},
      {{"run", "--seed", "1e30"}, "--seed takes a whole number"},
      {{"run", "--seed", "-1"}, "--seed takes a whole number"},
      {{"run", "--seconds", "nan"}, "--seconds takes a positive number"},
      {{"run", "--seconds", "inf"}, "--seconds takes a positive number"},
      {{"sim", "--scene", "Level 1", "--seed", "18446744073709551616"}, "--seed takes a whole number"},
      {{"sim", "--scene", "Level 1", "--seed", "1.5"}, "--seed takes a whole number"},
      {{"play", "--seed", "1e30"}, "--seed takes a whole number"},
      {{"play", "--screenshot", "a.png", "--after", "nan"}, "--after takes"},
      {{"play", "--width", "1e3"}, "--width and --height"},
      {{"run", "--seed", "1", "--seed", "2"}, "--seed is given twice"},
      {{"validate", "--assets"}, "--assets needs a value"},
      // an empty profile names no folder (events would read the working folder's outbox)
      {{"run", "--profile", ""}, "run: --profile needs a folder"},
      {{"sim", "--scene", "Level 1", "--profile="}, "sim: --profile needs a folder"},
      {{"sim", "--scene", "Hub", "--profile", ""}, "sim: --profile needs a folder"},
      {{"events", "--profile", "", "list"}, "events: --profile needs a folder"},
      {{"play", "--profile", ""}, "play: --profile needs a folder"},
  };
  for (const auto& row : table) {
    std::ostringstream out, err;
    // Exit code 2 stands for bad usage. The text is searched for as a fragment, so a row such as
    // "--after takes" does not fix the rest of the sentence.
    EXPECT_EQ(app::RunCli(row.args, out, err), 2) << row.says;
    EXPECT_NE(err.str().find(row.says), std::string::npos) << row.args.front() << ": " << err.str();
  }
}

}  // namespace
