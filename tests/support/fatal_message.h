#pragma once

#include <string>

// "Runtime error NNN at XXXX:XXXX." with CR LF, any location (upper-case hex digits): true when
// text is exactly that, NNN being number.
bool isFatalMessage(const std::string& text, int number);
