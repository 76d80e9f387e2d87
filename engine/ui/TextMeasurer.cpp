/*
 * Estimates text size from built-in width tables, without loading a font, and finds character
 * boundaries in UTF-8 strings. Measuring, counting and prefix cutting step through the text with
 * the same decoder, so they agree on what one character is, malformed bytes included. Widths are
 * added up in ems and multiplied by the font size at the end. No state is kept between calls, so
 * results depend on the arguments alone.
 */
#include "engine/ui/TextMeasurer.h"

#include <cstdint>

namespace engine {

namespace {

// Advance widths of DejaVu Sans in font units (2048 to the em), for U+0020..U+007E and U+00A0..U+00FF.
constexpr int kUnitsPerEm = 2048;
// Entry k belongs to code point 0x20 + k, so order and count must match the range test in Advance;
// 0x7E - 0x20 + 1 makes 95.
constexpr uint16_t kRegularAscii[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};
// Here entry k belongs to 0xA0 + k; the bold tables below use the same two layouts.
constexpr uint16_t kRegularLatin1[96] = {
    651,  821,  1303, 1303, 1303, 1303, 690,  1024, 1024, 2048, 965,  1253, 1716, 739,  2048, 1024,
    1024, 1716, 821,  821,  1024, 1303, 1303, 651,  1024, 821,  965,  1253, 1985, 1985, 1985, 1087,
    1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294, 604,  604,  604,  604,
    1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290,
    1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569,  569,  569,  569,
    1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212,
};
constexpr uint16_t kBoldAscii[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716,
};
constexpr uint16_t kBoldLatin1[96] = {
    713,  934,  1425, 1425, 1303, 1425, 748,  1024, 1024, 2048, 1155, 1323, 1716, 850,  2048, 1024,
    1024, 1716, 897,  897,  1024, 1507, 1303, 778,  1024, 897,  1155, 1323, 2120, 2120, 2120, 1188,
    1585, 1585, 1585, 1585, 1585, 1585, 2222, 1503, 1399, 1399, 1399, 1399, 762,  762,  762,  762,
    1716, 1714, 1741, 1741, 1741, 1741, 1741, 1716, 1741, 1663, 1663, 1663, 1663, 1483, 1511, 1473,
    1382, 1382, 1382, 1382, 1382, 1382, 2146, 1214, 1389, 1389, 1389, 1389, 702,  702,  702,  702,
    1407, 1458, 1407, 1407, 1407, 1407, 1407, 1716, 1407, 1458, 1458, 1458, 1458, 1335, 1466, 1335,
};
// ascent + descent of the face: the distance between baselines at line spacing 1
constexpr float kLineHeightEm = (1901.0f + 483.0f) / kUnitsPerEm;

// Decodes one UTF-8 sequence at s[i] and advances i; malformed bytes count as one character each.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  // Needs i < s.size(), as the byte is read unchecked. Every path advances i by at least one,
  // which is what makes the callers' loops end.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = 1;
  uint32_t cp = b0;
  // The lead byte is tested from the highest range down, so each branch needs only a lower limit.
  // Its remaining low bits start the code point, and len is the whole sequence's byte count.
  if (b0 >= 0xF8) {
    ++i;
    return 0xFFFD;
  }
  if (b0 >= 0xF0) {
    len = 4;
    cp = b0 & 0x07u;
  } else if (b0 >= 0xE0) {
    len = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xC0) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0x80) {
    // A continuation byte with no lead before it becomes one replacement character, U+FFFD.
    ++i;
    return 0xFFFD;
  }
  if (len > 1) {
    // A sequence cut off by the end of the text gives up only its lead byte. The bytes E2 82 at
    // the end therefore count as two characters.
    if (i + static_cast<size_t>(len) > s.size()) {
      ++i;
      return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      // Only the lead is skipped, so the offending byte is decoded by itself next: C3 41 yields
      // U+FFFD and then 'A'.
      if ((b & 0xC0u) != 0x80u) {
        ++i;
        return 0xFFFD;
      }
      // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (b & 0x3Fu);
    }
  }
  i += static_cast<size_t>(len);
  return cp;
}

}  // namespace

float BuiltinTextMeasurer::Advance(uint32_t cp, FontStyle style) {
  // Italic shares the regular widths and BoldItalic the bold ones.
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
  // A regular space reads entry 0: 651 / 2048, about 0.32 em.
  if (cp >= 0x20 && cp <= 0x7E) return (bold ? kBoldAscii : kRegularAscii)[cp - 0x20] / float(kUnitsPerEm);
  if (cp >= 0xA0 && cp <= 0xFF) return (bold ? kBoldLatin1 : kRegularLatin1)[cp - 0xA0] / float(kUnitsPerEm);
  if (cp < 0x20 || cp == 0x7F) return 0.0f;  // control characters take no room
  // other scripts: wide ideographs a full em, everything else about a Cyrillic letter
  const float em = cp >= 0x2E80 ? 1.0f : 0.715f;
  // U+0416 in bold comes to 0.715 * 1.08, about 0.77 em. U+FFFD lies above 0x2E80, so a malformed
  // byte is measured as a full em.
  return bold ? em * 1.08f : em;
}

float BuiltinTextMeasurer::LineWidth(std::string_view line, std::string_view, FontStyle style,
                                     float fontSize) const {
  float em = 0.0f;
  // The decoder moves i, so the loop has no step of its own. The font name is ignored here.
  for (size_t i = 0; i < line.size();) em += Advance(NextCodePoint(line, i), style);
  return em * fontSize;
}

float BuiltinTextMeasurer::LineHeight(std::string_view, FontStyle, float fontSize) const {
  // The factor is 2384 / 2048, about 1.164, whatever the font or style: size 14 gives about 16.3.
  return kLineHeightEm * fontSize;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    NextCodePoint(s, i);
    ++n;
  }
  return n;
}

// Returns a byte offset, not a character count: for C3 A9 21 a count of 1 gives 2. A count beyond
// the text's length gives s.size().
size_t Utf8Prefix(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < s.size(); ++n) NextCodePoint(s, i);
  return i;
}

size_t Utf8LastCharStart(std::string_view s) {
  if (s.empty()) return 0;
  // Steps back from the last byte over continuation bytes (10xxxxxx) instead of decoding from the
  // front: 61 C3 A9 goes from 2 to 1. The i > 0 test stops it at the start of the text.
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0u) == 0x80u) --i;
  return i;
}

}  // namespace engine
