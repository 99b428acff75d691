#pragma once

// What a check (--check) runs on: the text and the files it reads, copied from the disk through
// the host into a memory host, on which the whole run then goes and which keeps what it writes.
// Nothing on the disk is created, changed or locked.

#include <string>

#include "host/host.h"
#include "host/memory_host.h"

// Copies the regular file name (found by the letter-case rule) whole from host into memory,
// under the name it has there, with an empty file for each other spelling of it beside it (so
// that the run warns of them as on the disk). A file that is there but cannot be read (or is no
// regular file) goes into memory as an unreadable file, so that the run stops with the failure
// of the open or read, as the real run does.
void copyIntoMemory(Host& host, const std::string& name, MemoryHost& memory);
// The same, giving 0 or the number of the open or read that failed.
std::uint16_t copyFileIntoMemory(Host& host, const std::string& name, MemoryHost& memory);

// Copies the file that a rebuild of name would replace as copyIntoMemory does; one that is there
// but cannot be read as a replacement reads it goes into memory as an unreadable file, so that
// the check stops with the failure that the real run stops with.
void copyReplacedIntoMemory(Host& host, const std::string& name, MemoryHost& memory);

// Puts an empty file into memory for each other spelling of path on the disk of host.
void copyOtherSpellings(Host& host, const std::string& path, MemoryHost& memory);

// Copies what standard input holds, to its end, into memory as the file name.
void copyStandardInput(Host& host, const std::string& name, MemoryHost& memory);

// Copies the text a check is given (--check's value: null for the tool's own text ownName, "-"
// for standard input, else a file) into memory; gives the name the run reads it by, empty for
// its own text.
std::string copyCheckedText(Host& host, const char* given, const char* ownName, MemoryHost& memory);
