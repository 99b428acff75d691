#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Run;

// A directory copied from a system that ignores letter case may hold a file under two spellings
// (npc.txt beside NPC.TXT). The exact name is the one used; the others are named in a warning,
// so that an edit of the other file is not lost without a word.

// Warns "NPC.TXT is here too; npc.txt is the one read" when path's directory holds other
// spellings of its name beside the exact one; use says what the run does with that one ("read",
// "rebuilt", "updated"). The names are shown without the first hiddenPrefix characters of path
// (the program's directory). Gives 0, or the number of a failed look at the directory, whose
// words are in the host's failureText().
std::uint16_t warnOtherSpellings(Run& run, const std::string& path, std::size_t hiddenPrefix,
                                 const char* use);
