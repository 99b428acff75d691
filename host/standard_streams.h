#pragma once

// Standard input and output as plain byte streams, for a program that speaks a protocol over
// them (the language server): no translation of line ends, reads that give what has arrived.

#include <cstddef>
#include <cstdint>

// Puts standard input and output into binary mode where the system has a text mode.
void setStandardStreamsBinary();

// Reads up to count bytes from standard input, waiting until at least one has arrived. Gives the
// number read, 0 at the end of the input, -1 when the read failed.
std::int64_t readStandardInput(void* buffer, std::size_t count);

// Writes all count bytes to standard output; false when the output failed.
bool writeStandardOutput(const void* bytes, std::size_t count);
