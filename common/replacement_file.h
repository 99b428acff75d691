#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"

// A record file rebuilt from scratch without ever emptying the old one: the records go into a
// new file beside it, and only a run that ended well puts that file in the old one's place, in
// one step. Any other end (a fatal stop, a user break, a signal) removes the new file and leaves
// the old one exactly as it was.

// Opens file as the new file that will replace name. A name that is not a regular file, or a
// read-only one, fails with 5 before anything is written.
void createReplacement(RecordFile& file, const std::string& name, std::uint16_t recordSize);
// Flushes the new file to stable storage, closes it and puts it in the place of the old one.
void commitReplacement(RecordFile& file);
