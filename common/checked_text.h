#pragma once

// What a check (--check) runs on: the text and the files it reads, copied from the disk through
// the host into a memory host, on which the whole run then goes and which keeps what it writes.
// Nothing on the disk is created, changed or locked.

#include <string>

#include "host/host.h"
#include "host/memory_host.h"

// Copies the regular file name (found by the letter-case rule) whole from host into memory,
// under the name it has there, with an empty file for each other spelling of it beside it (so
// that the run warns of them as on the disk). A file that stands there but cannot be opened or
// read goes into memory as one that every open refuses with that failure.
void copyIntoMemory(Host& host, const std::string& name, MemoryHost& memory);

// Puts into memory what stands under name on the disk of host, as a run that opens it as a record
// file would find it: a regular file whole (read-only when it is so on the disk), an entry that is
// no regular file by its kind, nothing for a name that is missing or cannot be read; with an empty
// file for each other spelling of it beside it. Gives what stands there.
PathKind mirrorIntoMemory(Host& host, const std::string& name, MemoryHost& memory);

// Puts the regular file name (found by the letter-case rule) into memory with its size alone:
// its bytes are never read, so a file of any size takes no memory, and it reads as zeros. A file
// that is there but cannot be read as a replacement reads it (Host::replacedFileSize) goes into
// memory as one that every open, and that size, refuses with the same failure.
void copySizeIntoMemory(Host& host, const std::string& name, MemoryHost& memory);

// Makes the memory host refuse the replacement of name as the host would refuse it
// (Host::checkReplacement): a directory, a read-only file, a read-only file system, a directory
// the user may not write.
void copyReplacementChecks(Host& host, const std::string& name, MemoryHost& memory);

// Puts an empty file into memory for each other spelling of path on the disk of host.
void copyOtherSpellings(Host& host, const std::string& path, MemoryHost& memory);

// Copies what standard input holds, to its end, into memory as the file name.
void copyStandardInput(Host& host, const std::string& name, MemoryHost& memory);

// Copies the text a check is given (--check's value: null for the tool's own text ownName, "-"
// for standard input, else a file) into memory; gives the name the run reads it by, empty for
// its own text.
std::string copyCheckedText(Host& host, const char* given, const char* ownName, MemoryHost& memory);
