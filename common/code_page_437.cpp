/*
 * Converts single characters between code page 437, Unicode and UTF-8. One table serves both
 * directions of the code page: unicodeOfByte indexes it and byteOfUnicode searches it, while
 * values below 128 are the same on both sides and skip it. The UTF-8 pair works on its own, and
 * the decoder reports bad input by a length of 0.
 */
#include "common/code_page_437.h"

namespace {

// The characters of bytes 128 to 255.
constexpr char32_t upperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

}  // namespace

char32_t unicodeOfByte(unsigned char byte) {
  return byte < 128 ? char32_t{byte} : upperHalf[byte - 128];
}

// When false is returned, byte is left as it was.
bool byteOfUnicode(char32_t c, unsigned char& byte) {
  if (c < 128) {
    byte = static_cast<unsigned char>(c);
    return true;
  }
  // The position in the table gives the byte: U+00E9 stands at index 2, so its byte is 130. No
  // character occurs twice, so the first match is the only one.
  for (unsigned i = 0; i < 128; ++i) {
    if (upperHalf[i] == c) {
      byte = static_cast<unsigned char>(128 + i);
      return true;
    }
  }
  return false;
}

// The caller provides room for 4 bytes and a valid character, as neither surrogates nor values
// above U+10FFFF are turned away here. U+00E9 gives C3 A9, and U+2502 gives E2 94 82.
std::size_t encodeUtf8(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

// On a result of 0, c may already hold part of a value and must not be used.
std::size_t decodeUtf8(const unsigned char* bytes, std::size_t count, char32_t& c) {
  if (count == 0) return 0;
  const unsigned char lead = bytes[0];
  std::size_t length;
  char32_t least;
  if (lead < 0x80) {
    c = lead;
    // C0 and C1 are left out because they could only start overlong forms, and F5 upward because
    // they would pass U+10FFFF.
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, so that no byte beyond count is read.
  if (count < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (bytes[i] & 0x3F);
  }
  // These forms have well-shaped bytes but a forbidden value: E0 80 80 gives 0, below the least
  // for three bytes; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}
