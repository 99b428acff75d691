#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "common/step.h"

// A record file rebuilt from scratch without ever emptying the old one: the records go into a
// new file, and only a run that ended well puts them in the old one's place. Any other end (a
// fatal stop, a user break, a signal) removes the new file and leaves the old one exactly as it
// was.
//
// The old file stays the same file for its users: where the new file can take on its owner,
// group, permissions, access control list and extended attributes (and the old one has no other
// links), the new file is renamed over it in one step; otherwise the records are copied over
// the old file in place, with every stop held off, after a copy of its bytes was made that is
// put back should the copy fail.

// The run has one replacement at a time (Run::replacement).
// Opens file as the new file that will replace name. A name that is not a regular file, or a
// read-only one, fails with 5 before anything is written.
Step createReplacement(Run& run, RecordFile& file, const std::string& name,
                       std::uint16_t recordSize);
// Flushes the new file to stable storage, closes it and puts its records in the place of the old
// one. From then on a stop says that the file holds the new records.
Step commitReplacement(Run& run, RecordFile& file);
