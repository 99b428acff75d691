#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/character_forms.h"  // encodeUtf8, decodeUtf8

// The DOS code page 437 in which the game shows its texts, against Unicode. Bytes below 32 and
// 127 stand for themselves (the control characters, never their screen glyphs); bytes 128 to
// 255 are the letters, box drawing and symbols of the code page.

// The Unicode character of a byte of the code page.
char32_t unicodeOfByte(unsigned char byte);

// The byte of the code page that shows character c; false when the code page has none.
bool byteOfUnicode(char32_t c, unsigned char& byte);

// The UTF-8 form of text in the code page, for messages: each byte of 128 and above as its
// character, every other byte as it is.
std::string utf8OfCodePage(const std::string& text);
