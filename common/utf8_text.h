#pragma once

#include <cstddef>
#include <string>

// Recognising UTF-8 in texts of single-byte characters. The game shows its texts in code page
// 437, so a character saved as UTF-8 ("é" as C3 A9) shows there as two or more other characters.

// The length (2 to 4) of the well-formed UTF-8 sequence of a character outside ASCII that starts
// at chars[at], or 0 when none starts there.
std::size_t utf8SequenceAt(const unsigned char* chars, std::size_t count, std::size_t at);

// The first UTF-8 character outside ASCII in the text, as its bytes; empty when there is none.
std::string firstUtf8Character(const unsigned char* chars, std::size_t count);

// True when a text cut behind chars[count - 1], with next the first byte not kept, was cut
// inside a UTF-8 character: it ends with the start of a sequence that next continues.
bool cutInsideUtf8(const unsigned char* chars, std::size_t count, int next);
