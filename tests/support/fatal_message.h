#pragma once

#include <string>

// "Runtime error NNN at XXXX:XXXX." with CR LF, any location (upper-case hex digits): true when
// text is exactly that, NNN being number.
bool isFatalMessage(const std::string& text, int number);
// What standard output holds after a run that ended with status: nothing after 0, else the fatal
// message of that number.
bool isOutputOfStatus(const std::string& out, int status);
