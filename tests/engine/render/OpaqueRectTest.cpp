/*
 * Checks the search for a fully opaque rectangle in an RGBA picture, with pictures drawn as rows
 * of text. The far edges are exclusive: an opaque 4 x 3 picture gives 0, 0, 4, 3.
 */
#include "engine/render/OpaqueRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// A picture from rows of characters: '#' opaque, '+' nearly opaque (254), '.' clear.
std::vector<uint8_t> Picture(const std::vector<std::string>& rows) {
  std::vector<uint8_t> rgba;
  for (const std::string& row : rows)
    for (char c : row)
      rgba.insert(rgba.end(), {10, 20, 30, static_cast<uint8_t>(c == '#' ? 255 : c == '+' ? 254 : 0)});
  return rgba;
}

TEST(OpaqueRect, FindsTheOpaqueMiddleOfAPicture) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    TexelRect expected;
  };
  // With rounded corners, three columns over four rows (12 texels) beat the two full rows (10).
  const Case cases[] = {
      {"all opaque", {"####", "####", "####"}, {0, 0, 4, 3}},
      {"rounded corners", {".###.", "#####", "#####", ".###."}, {1, 0, 4, 4}},
      {"a soft shadow along the last rows", {"#####", "#####", "#####", "+++++", "....."}, {0, 0, 5, 3}},
      {"a frame around a hole", {"#####", "#...#", "#####"}, {}},
      {"a clear border", {"......", ".####.", ".####.", "......"}, {1, 1, 5, 3}},
      {"nearly opaque throughout", {"+++", "+++"}, {}},
      {"a single texel", {"#"}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgba = Picture(c.rows);
    // The width is taken from the first row, so the rows of a case must be equally long.
    const TexelRect r =
        OpaqueRect(rgba.data(), static_cast<int>(c.rows[0].size()), static_cast<int>(c.rows.size()));
    // Coordinates are compared only when a rectangle is expected; an empty result may hold any
    // values that count as empty.
    EXPECT_EQ(r.Empty(), c.expected.Empty()) << c.what;
    if (!c.expected.Empty()) {
      EXPECT_EQ(r.x0, c.expected.x0) << c.what;
      EXPECT_EQ(r.y0, c.expected.y0) << c.what;
      EXPECT_EQ(r.x1, c.expected.x1) << c.what;
      EXPECT_EQ(r.y1, c.expected.y1) << c.what;
    }
  }
}

}  // namespace
}  // namespace engine
