#pragma once

#include <string>

// A shop text of seven headings and fifteen items "Item i" with the numbers -1000 i, i and
// 200 + i, CR LF line ends: every item filled, every number stored without a warning.
std::string shopSource();
