#pragma once

#include <cstddef>
#include <string>

// Text as a message or the screen shows it: a file name, a line of a source, a character. What
// the user sees must not drive the terminal (move the cursor, set the window title, turn the
// direction of the text) nor break the message over several lines.

// Text as a message quotes it: a control character other than the tab (below 32, and 127) is
// written as \xHH; a C1 control (U+0080 to U+009F) or a control of the text direction (U+202A
// to U+202E, U+2066 to U+2069) in its UTF-8 form as U+XXXX; every other byte as it is. Text
// written this way comes out the same when it is written this way again.
std::string printableText(const unsigned char* chars, std::size_t count);
std::string printableText(const std::string& text);

// The length of the UTF-8 form of a C1 control or a control of the text direction that starts at
// chars[at], with the character in c; 0 when none starts there.
std::size_t hiddenControlAt(const unsigned char* chars, std::size_t count, std::size_t at,
                            char32_t& c);

// True when c is a C1 control or a control of the text direction.
bool isHiddenControl(char32_t c);

// Replaces, in place, every byte that printableText would not write as it is by "?": each
// control byte but the tab, and each byte of the UTF-8 form of a C1 control or a control of the
// text direction. The count of bytes stays, so columns stay where they were.
void maskControls(unsigned char* chars, std::size_t count);
