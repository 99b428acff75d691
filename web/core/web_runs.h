#pragma once

// The runs of the tools for a page or a script, as a small C interface over the WebAssembly
// module: the compile of npcmake, the update of wepmake and armmake, the two dumps and the roles
// of the lines, each on a memory host of its own that holds the files given, so that nothing a
// call does can reach a file. Each call gives the run's exit status and leaves the rest of what
// the run gave in the parts below, until the next call.

#include <cstdint>

// What a call leaves behind, by number (webPart).
enum WebPart : std::uint32_t {
  webStandardOutput = 0,  // the run's standard output: a dump's text, or the fatal message line
  webStandardError = 1,   // its standard error: the JSON lines of the findings, a dump's problems
  webFile = 2,            // the bytes left in the file the run rewrites (npc.dat, the data file)
  webTable = 3,           // the table npcmake shows on the console, in UTF-8, CR LF a row
  webRoleLabels = 4,      // the roles of the lines, each ended by a zero byte
  webRoleHovers = 5,      // the roles of the lines in words, each ended by a zero byte
  webFixes = 6,           // the quick fixes, seven texts each ended by a zero byte (below)
  webPartCount = 7,
};

// The kinds of text and data file the calls take.
enum WebKind : std::uint32_t { webNpc = 0, webWeapons = 1, webArmour = 2 };

extern "C" {

// npcmake on text (utf8: as --utf8), with npc.dat holding oldData when oldGiven (else there is
// none). webFile is the npc.dat left behind when the run rewrote it.
int gamedata_compile_npc(const unsigned char* text, std::uint32_t textLength, int utf8,
                         const unsigned char* oldData, std::uint32_t oldLength, int oldGiven);
// wepmake (kind webWeapons) or armmake (webArmour) on text, against the data file data (none
// when not dataGiven). webFile is the data file left behind when the run rewrote it.
int gamedata_update_shop(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                         const unsigned char* data, std::uint32_t dataLength, int dataGiven,
                         int utf8);
// npcdump of an npc.dat of these bytes; the text is webStandardOutput.
int gamedata_dump_npc(const unsigned char* data, std::uint32_t dataLength, int utf8);
// wepdump or armdump --record record of a data file of these bytes.
int gamedata_dump_shop(std::uint32_t kind, const unsigned char* data, std::uint32_t dataLength,
                       std::uint32_t record, int utf8);
// The roles of the lines of text (kind webNpc, webWeapons or webArmour) as the language server
// shows them, one for each line of the tools' reader: their labels (webRoleLabels), or with
// hovers set their roles in words (webRoleHovers). Gives the number of lines.
int gamedata_line_roles(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                        int utf8, int hovers);
// The quick fixes the language server offers on text (kind as above), made by its own reading
// and the run's findings. Each fix is seven texts in webFixes: its title, "1" when it is the
// preferred one, the line (from 1) and the code of the finding it answers, the line it rewrites
// (from 1), that line's length in characters, and the line's new text (in UTF-8). Gives the
// number of fixes.
int gamedata_quick_fixes(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                         int utf8);

// The bytes of part, their count, and whether the last call gave it at all (webFile: whether a
// file was left behind that differs from what was there, or was not there).
const unsigned char* gamedata_part(std::uint32_t part);
std::uint32_t gamedata_part_length(std::uint32_t part);
int gamedata_part_given(std::uint32_t part);

// Memory for the bytes the caller hands over.
void* gamedata_reserve(std::uint32_t size);
void gamedata_release(void* block);
}
