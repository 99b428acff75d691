// End-to-end runs of the real npcmake on sources people really get wrong: each warning and each
// refusal, with the exact lines on standard error, and the exit status, standard output and
// npc.dat the same as without the warning.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/npc_texts.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// The bytes expected for an NPC named Ann with no Huh lines and no keywords: the arguments are the
// name, the Huh lines and the keywords with their answer lines. Rows whose misread count ends up
// as 0 share it, and so does the test of the fifty-warning limit, which expects it sixty times
// over.
const std::string annRecord = npcRecord("Ann", {}, {});
// The tail of the UTF-8 warning. It begins with its own semicolon because it is joined straight
// behind the quoted character, and it has no line end, so the row that uses it adds one.
const std::string cp437Note =
    "; the game shows its texts in code page 437, where each such character shows as other "
    "characters; give --utf8 to store it in code page 437";

// One complete run: the text put in the directory and what must be found afterwards. The fields
// are filled by position in the table below, so a new field or a changed order touches each row.
struct Row {
  // Shown by SCOPED_TRACE when a check fails. It is the only thing that tells the rows apart in
  // the test log, as they all run inside one test.
  const char* name;
  // Kept per row because messages must quote the name with the letter case found on disk: the
  // big-endian UTF-16 row lies there as NPC.TXT and expects that spelling in its message.
  const char* sourceName;  // as it lies in the directory
  // A std::string and not a C string, because the two UTF-16 rows hold zero bytes. They are built
  // with an explicit length, 8 bytes for the little-endian one and 6 for the big-endian one;
  // without it the text would end at the first zero byte.
  std::string source;
  // A run that only warns ends with 0. A count outside its range (0..3 for Huh lines, 0..5 for
  // keywords and for answer lines) ends with 201, and UTF-16 text with 106.
  int status;
  // Compared as one string, so the order of the messages and each line end count. Messages follow
  // the lines of the text, and a line can earn two: "Smith of the N orth" is first cut to 15 of
  // its 19 characters, and the name that is left, "Smith of the N ", then ends with a blank and is
  // warned about again. A fatal message comes last, after the warnings given before the stop.
  std::string err;   // all of standard error
  // Refused runs expect "old", which shows that nothing was written before the stop. The row
  // without an NPC block expects an empty string: that run succeeds and leaves a file of no bytes,
  // which is different from leaving the old one alone.
  std::string data;  // npc.dat afterwards ("old" is what it held before)
};

// Runs the tool once for each row and checks everything it leaves behind. The rows go from single
// misread lines, through counts that draw in lines of another role, to keywords left behind a
// block, blanks at the edges of names and keywords, and UTF-16 text.
TEST(NpcmakeWarnings, EachMisreadingIsToldAndChangesNothingElse) {
  // One short of the 60 characters a Huh line holds. With the two bytes of e acute behind it the
  // line has 61, so the cut keeps the byte C3 and drops A9, and the message has to say that it
  // fell inside a UTF-8 character.
  const std::string x59(59, 'x');
  // A line that lands where a keyword belongs and is cut to 15 characters. In its row the Huh
  // count 3 takes "Eh?", "1" and "job", the next "1" becomes the keyword count, and this line
  // becomes keyword 1. The "EOF" behind it is then read as a line count, which stops the run.
  const std::string x70(70, 'x');
  // The odd counts in the messages come from reading a count line in base ten, where A to F in
  // either case are worth 10 to 15 and a blank, a sign or another letter is worth 0. So "job" is
  // 0, 0 and 11, which makes 11; "EOF" is 1400 + 0 + 15 = 1415; "#@Bert" is 11 * 1000 + 14 * 100 =
  // 12400; and "2 " is 20. The value wraps at 32 bits, so 4294967296 becomes 0. When adding a row,
  // work out the value this way, as the message quotes it.
  const std::vector<Row> rows = {
      {"a clean text", "npc.txt",
       "Villagers\r\n#@Rowan\r\n1\r\nHm?\r\n1\r\njob\r\n1\r\nI shoe horses.\r\nEOF\r\n", 0, "",
       npcRecord("Rowan", {"Hm?"}, {{"job", {"I shoe horses."}}})},
      {"a #@ line read as a keyword", "npc.txt",
       "#@Old Marta\r\n0\r\n2\r\njob\r\n0\r\n#@Bob\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:6: warning: keyword count 2 of 'Old Marta' on line 3 reads this line as "
       "keyword 2, but it starts with \"#@\"; the count is probably too high\n",
       npcRecord("Old Marta", {}, {{"job", {}}, {"#@Bob", {}}})},
      {"a #@ line read as a Huh line", "npc.txt", "#@Ann\r\n1\r\n#@Bob\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: warning: Huh count 1 of 'Ann' on line 2 reads this line as Huh line "
       "1, but it starts with \"#@\"; the count is probably too high\n",
       npcRecord("Ann", {"#@Bob"}, {})},
      {"a count without a digit", "npc.txt", "#@Ann\r\ntwo\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:2: warning: Huh count of 'Ann': the count line \"two\" holds no digit "
       "and reads as 0\n",
       annRecord},
      {"a quoted line end stays on the warning's line", "npc.txt", "#@Ann\r\nt\nwo\r\n0\r\nEOF\r\n",
       0,
       "npcmake: npc.txt:2: warning: a line holds an LF alone: the text mixes line ends; its first "
       "line end is CR, so the LF is read as a character of the line\n"
       "npcmake: npc.txt:2: warning: Huh count of 'Ann': the count line \"t\\x0Awo\" holds no "
       "digit and reads as 0\n",
       annRecord},
      {"a byte-order mark before an LF text: the first line end behind it decides", "npc.txt",
       "\xEF\xBB\xBF#@Ann\n0\n0\nEOF\n", 0,
       "npcmake: npc.txt:1: warning: the text starts with a UTF-8 byte-order mark; it is skipped\n",
       annRecord},
      {"an empty count line", "npc.txt", "#@Ann\r\n0\r\n\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: warning: keyword count of 'Ann': the count line is empty and reads "
       "as 0\n",
       annRecord},
      {"a count with a sign the parser counts as 0", "npc.txt",
       "#@Ann\r\n0\r\n1\r\njob\r\n+1\r\nYes.\r\nEOF\r\n", 0,
       "npcmake: npc.txt:5: warning: line count of 'Ann': the count line \"+1\" reads as 1: \"+\" "
       "counts as the digit 0\n",
       npcRecord("Ann", {}, {{"job", {"Yes."}}})},
      {"a count that wraps", "npc.txt", "#@Ann\r\n4294967296\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:2: warning: Huh count of 'Ann': the count line \"4294967296\" has more "
       "digits than a 32-bit number holds; its value wraps to 0\n",
       annRecord},
      {"a stop explains the count line", "npc.txt", "#@Eve\r\n0\r\n2 \r\nEOF\r\n", 201,
       "npcmake: npc.txt:3: keyword count 20 is outside 0..5; the count line \"2 \" reads as 20: "
       "a blank counts as the digit 0 (range check error)\n",
       "old"},
      {"a name over 15 characters", "npc.txt", "#@Smith of the North Gate\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:1: warning: the name of NPC 'Smith of the No' is cut to 15 of its 23 "
       "characters\n",
       npcRecord("Smith of the No", {}, {})},
      {"a Huh line over 60 characters", "npc.txt",
       "#@Ann\r\n1\r\n" + std::string(70, 'h') + "\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: warning: Huh line 1 of 'Ann' is cut to 60 of its 70 characters; "
       "kept: \"" +
           std::string(60, 'h') + "\"\n",
       npcRecord("Ann", {std::string(60, 'h')}, {})},
      {"a keyword and an answer line too long", "npc.txt",
       "#@Ann\r\n0\r\n1\r\nABCDEFGHIJKLMNOPQRS\r\n1\r\n" + std::string(76, 'a') + "\r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: keyword 1 of 'Ann' is cut to 15 of its 19 characters; kept: "
       "\"ABCDEFGHIJKLMNO\"\n"
       "npcmake: npc.txt:6: warning: line 1 of keyword 'ABCDEFGHIJKLMNO' of 'Ann' is cut to 75 of "
       "its 76 characters; kept: \"" +
           std::string(75, 'a') + "\"\n",
       npcRecord("Ann", {}, {{"ABCDEFGHIJKLMNO", {std::string(75, 'a')}}})},
      {"a cut inside a UTF-8 character", "npc.txt",
       "#@Ann\r\n1\r\n" + x59 + "\xC3\xA9\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: warning: Huh line 1 of 'Ann' is cut to 60 of its 61 characters; "
       "kept: \"" +
           x59 + "\xC3\"; the cut falls inside a UTF-8 character\n",
       npcRecord("Ann", {x59 + "\xC3"}, {})},
      {"a UTF-8 byte-order mark before the first block", "npc.txt",
       "\xEF\xBB\xBF#@Ann\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:1: warning: the text starts with a UTF-8 byte-order mark; it is "
       "skipped\n",
       annRecord},
      {"UTF-8 text, told once", "npc.txt",
       "#@Ann\r\n1\r\nQu\xC3\xA9?\r\n0\r\n#@B\xC3\xA9\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: warning: Huh line 1 of 'Ann' holds UTF-8 text (\"\xC3\xA9\")" +
           cp437Note + "\n",
       npcRecord("Ann", {"Qu\xC3\xA9?"}, {}) + npcRecord("B\xC3\xA9", {}, {})},
      {"no NPC block", "npc.txt", "just a title\r\nEOF\r\n", 0,
       "npcmake: npc.txt:2: warning: no NPC block (a line starting with \"#@\") was found; "
       "npc.dat holds no NPC\n",
       ""},
      // A count that drew lines of other roles into its block is named with the problem they
      // cause further on.
      {"a Huh count too high stops at the keyword count and names the Huh count", "npc.txt",
       "Town\r\n#@Anna\r\n3\r\nEh?\r\nWhat?\r\n1\r\njob\r\n1\r\nI bake.\r\n#@Bert\r\n0\r\n0\r\n"
       "EOF\r\n",
       201,
       "npcmake: npc.txt:7: keyword count 11 is outside 0..5; the count line \"job\" reads as 11: "
       "\"j\" counts as the digit 0; the Huh count 3 of 'Anna' on line 3 is probably too high "
       "(range check error)\n",
       "old"},
      {"a Huh count too high warns at the keyword count and names the Huh count", "npc.txt",
       "#@Anna\r\n2\r\nEh?\r\n1\r\nhi\r\n1\r\nHello.\r\nEOF\r\n", 0,
       "npcmake: npc.txt:5: warning: keyword count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0; the Huh count 2 of 'Anna' on line 2 is probably too high\n",
       npcRecord("Anna", {"Eh?", "1"}, {})},
      {"a Huh count that draws a plain number but not the line before the stop is named", "npc.txt",
       "#@Anna\r\n3\r\nEh?\r\n1\r\njob\r\n1\r\n" + x70 + "\r\nEOF\r\n", 201,
       "npcmake: npc.txt:7: warning: keyword 1 of 'Anna' is cut to 15 of its 70 characters; kept: "
       "\"xxxxxxxxxxxxxxx\"; the Huh count 3 of 'Anna' on line 2 is probably too high\n"
       "npcmake: npc.txt:8: line count 1415 is outside 0..5; the count line \"EOF\" reads as 1415: "
       "\"E\" counts as the digit 14; the Huh count 3 of 'Anna' on line 2 is probably too high "
       "(range check error)\n",
       "old"},
      {"blanks around a keyword that a Huh count drew in", "npc.txt",
       "#@Anna\r\n3\r\nEh?\r\n1\r\njob\r\n1\r\n hello\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:7: warning: keyword 1 ' hello' of 'Anna' starts with a blank, which is "
       "stored as part of the keyword (blanks are never trimmed); the Huh count 3 of 'Anna' on "
       "line 2 is probably too high\n",
       npcRecord("Anna", {"Eh?", "1", "job"}, {{" hello", {}}})},
      {"a line count too high, shown by a keyword that reads as a count", "npc.txt",
       "#@Anna\r\n0\r\n2\r\njob\r\n2\r\nI bake.\r\nbread\r\n1\r\nFresh.\r\n#@Bert\r\n0\r\n0\r\n"
       "EOF\r\n",
       201,
       "npcmake: npc.txt:9: line count 1514000 is outside 0..5; the count line \"Fresh.\" reads as "
       "1514000: \"F\" counts as the digit 15; the line count 2 of keyword 'job' of 'Anna' on line "
       "5 is probably too high (range check error)\n",
       "old"},
      {"a line count too high, shown by an answer line that reads as a count", "npc.txt",
       "#@Anna\r\n0\r\n2\r\njob\r\n3\r\nI bake.\r\nale\r\n0\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:9: warning: keyword count 2 of 'Anna' on line 3 reads this line as "
       "keyword 2, but it starts with \"#@\"; the line count 3 of keyword 'job' of 'Anna' on line "
       "5 is probably too high\n",
       npcRecord("Anna", {}, {{"job", {"I bake.", "ale", "0"}}, {"#@Bert", {}}})},
      {"a keyword count too high reads the empty line behind the block as a keyword", "npc.txt",
       "#@Anna\r\n0\r\n2\r\njob\r\n1\r\nI bake.\r\n\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 201,
       "npcmake: npc.txt:8: line count 12400 is outside 0..5; the count line \"#@Bert\" reads as "
       "12400: \"#\" counts as the digit 0; the keyword count 2 of 'Anna' on line 3 is probably "
       "too high (range check error)\n",
       "old"},
      {"a keyword count too high reads a line behind the block as a keyword", "npc.txt",
       "Town\r\n#@Anna\r\n0\r\n2\r\njob\r\n1\r\nI bake.\r\nx\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 201,
       "npcmake: npc.txt:9: line count 12400 is outside 0..5; the count line \"#@Bert\" reads as "
       "12400: \"#\" counts as the digit 0; the line starts with \"#@\": the keyword count 2 of "
       "'Anna' on line 4 is probably too high (range check error)\n",
       "old"},
      {"a Huh count of 2 too high reaches the next block at the keyword count", "npc.txt",
       "#@Anna\r\n2\r\nEh?\r\nx\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 201,
       "npcmake: npc.txt:5: keyword count 12400 is outside 0..5; the count line \"#@Bert\" reads "
       "as "
       "12400: \"#\" counts as the digit 0; the line starts with \"#@\": the Huh count 2 of 'Anna' "
       "on line 2 is probably too high (range check error)\n",
       "old"},
      {"one Huh line and then #@ where the keyword count belongs names no count", "npc.txt",
       "#@Anna\r\n1\r\nEh?\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 201,
       "npcmake: npc.txt:4: keyword count 12400 is outside 0..5; the count line \"#@Bert\" reads "
       "as "
       "12400: \"#\" counts as the digit 0; the line starts with \"#@\": a count of 'Anna' before "
       "it is probably too high, or a count line is missing (range check error)\n",
       "old"},
      {"a count line that starts with #@, no count known to blame", "npc.txt",
       "#@Anna\r\n0\r\n1\r\njob\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 201,
       "npcmake: npc.txt:5: line count 12400 is outside 0..5; the count line \"#@Bert\" reads as "
       "12400: \"#\" counts as the digit 0; the line starts with \"#@\": a count of 'Anna' before "
       "it is probably too high, or a count line is missing (range check error)\n",
       "old"},
      {"a Huh count line that starts with #@", "npc.txt", "#@Anna\r\n#@Al\r\n0\r\n0\r\nEOF\r\n",
       201,
       "npcmake: npc.txt:2: Huh count 100 is outside 0..3; the count line \"#@Al\" reads as 100: "
       "\"#\" counts as the digit 0; the line starts with \"#@\": the counts of 'Anna' are "
       "probably missing (range check error)\n",
       "old"},
      {"a count line that reads oddly, with no count drawing lines in, names no count", "npc.txt",
       "#@Anna\r\n1\r\nEh?\r\n2 \r\nEOF\r\n", 201,
       "npcmake: npc.txt:4: keyword count 20 is outside 0..5; the count line \"2 \" reads as 20: "
       "a blank counts as the digit 0 (range check error)\n",
       "old"},
      {"a drawn-in line of the digit 5 reads as a count line", "npc.txt",
       "#@Anna\r\n2\r\nEh?\r\n5\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:5: warning: keyword count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0; the Huh count 2 of 'Anna' on line 2 is probably too high\n",
       npcRecord("Anna", {"Eh?", "5"}, {})},
      {"a drawn-in line of the digit 0 reads as a count line", "npc.txt",
       "#@Anna\r\n2\r\nEh?\r\n0\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:5: warning: keyword count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0; the Huh count 2 of 'Anna' on line 2 is probably too high\n",
       npcRecord("Anna", {"Eh?", "0"}, {})},
      {"a line of the digit 6, or of two digits, does not read as a count line", "npc.txt",
       "#@Anna\r\n2\r\n6\r\n10\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:5: warning: keyword count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0; the Huh count 2 of 'Anna' on line 2 is probably too low\n",
       npcRecord("Anna", {"6", "10"}, {})},
      {"the blame stays in its block", "npc.txt",
       "#@Anna\r\n1\r\n1\r\n0\r\n#@Bert\r\n0\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:7: warning: keyword count of 'Bert': the count line \"hi\" holds no digit "
       "and reads as 0; the Huh count 0 of 'Bert' on line 6 is probably too low\n",
       npcRecord("Anna", {"1"}, {}) + npcRecord("Bert", {}, {})},
      {"an EOF line read inside a block", "npc.txt",
       "#@Anna\r\n0\r\n2\r\njob\r\n1\r\nI bake.\r\neof\r\n", 0,
       "npcmake: npc.txt:8: warning: the text ends without an \"EOF\" line; line 7, \"eof\", was "
       "read as keyword 2 of 'Anna': the keyword count 2 of 'Anna' on line 3 is probably too "
       "high\n",
       npcRecord("Anna", {}, {{"job", {"I bake."}}, {"eof", {}}})},
      // Keywords left behind a block: its keyword count was probably too low.
      {"a keyword behind the block", "npc.txt",
       "#@Anna\r\n0\r\n1\r\njob\r\n1\r\nI bake.\r\nbread\r\n1\r\nFresh.\r\n#@Bert\r\n0\r\n0\r\n"
       "EOF\r\n",
       0,
       "npcmake: npc.txt:7: warning: lines 7 to 9 read as keyword 'bread' with its lines, but they "
       "stand behind the block of 'Anna' and are ignored; the keyword count 1 of 'Anna' on line 3 "
       "is probably too low\n",
       npcRecord("Anna", {}, {{"job", {"I bake."}}}) + npcRecord("Bert", {}, {})},
      {"two keywords and empty lines behind the block, then EOF", "npc.txt",
       "#@Anna\r\n0\r\n0\r\nbread\r\n1\r\nFresh.\r\nale\r\n0\r\n\r\n  \r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: lines 4 to 8 read as 2 keywords with their lines ('bread' "
       "first), but they stand behind the block of 'Anna' and are ignored; the keyword count 0 of "
       "'Anna' on line 3 is probably too low\n",
       npcRecord("Anna", {}, {})},
      {"a keyword behind the block at the end of the text", "npc.txt",
       "#@Anna\r\n0\r\n0\r\nbread\r\n0", 0,
       "npcmake: npc.txt:4: warning: lines 4 to 5 read as keyword 'bread' with its lines, but they "
       "stand behind the block of 'Anna' and are ignored; the keyword count 0 of 'Anna' on line 3 "
       "is probably too low\n"
       "npcmake: npc.txt:5: warning: the text ends without an \"EOF\" line\n",
       npcRecord("Anna", {}, {})},
      {"a keyword behind a block of five", "npc.txt",
       "#@Anna\r\n0\r\n5\r\na\r\n0\r\nb\r\n0\r\nc\r\n0\r\nd\r\n0\r\ne\r\n0\r\nbread\r\n1\r\n"
       "Fresh.\r\nEOF\r\n",
       0,
       "npcmake: npc.txt:14: warning: lines 14 to 16 read as keyword 'bread' with its lines, but "
       "they stand behind the block of 'Anna' and are ignored; an NPC holds at most 5 keywords\n",
       npcRecord("Anna", {}, {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}, {"e", {}}})},
      {"keywords behind a block whose Huh count drew lines in", "npc.txt",
       "#@Anna\r\n3\r\nEh?\r\n2\r\njob\r\n0\r\nale\r\n1\r\nCheers.\r\nEOF\r\n", 0,
       "npcmake: npc.txt:7: warning: lines 7 to 9 read as keyword 'ale' with its lines, but they "
       "stand behind the block of 'Anna' and are ignored; the Huh count 3 of 'Anna' on line 2 is "
       "probably too high\n",
       npcRecord("Anna", {"Eh?", "2", "job"}, {})},
      {"lines behind a block that are no keywords, the first of them right behind: a comment after "
       "the keyword",
       "npc.txt", "#@Anna\r\n0\r\n0\r\nbread\r\n1\r\nFresh.\r\n-- the smith --\r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: \"bread\" stands behind the block of 'Anna' and is not read; "
       "the keyword count 0 of 'Anna' on line 3 is probably too low\n",
       npcRecord("Anna", {}, {})},
      {"a keyword of five lines behind the block", "npc.txt",
       "#@Anna\r\n0\r\n0\r\nbread\r\n5\r\na\r\nb\r\nc\r\nd\r\ne\r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: lines 4 to 10 read as keyword 'bread' with its lines, but "
       "they stand behind the block of 'Anna' and are ignored; the keyword count 0 of 'Anna' on "
       "line 3 is probably too low\n",
       npcRecord("Anna", {}, {})},
      {"lines behind a block that are no keywords, the first of them right behind: a count above 5",
       "npc.txt", "#@Anna\r\n0\r\n0\r\nbread\r\n6\r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: \"bread\" stands behind the block of 'Anna' and is not read; "
       "the keyword count 0 of 'Anna' on line 3 is probably too low\n",
       npcRecord("Anna", {}, {})},
      {"lines behind a block that are no keywords, the first of them right behind: too few lines "
       "before the next block",
       "npc.txt", "#@Anna\r\n0\r\n0\r\nbread\r\n2\r\nFresh.\r\n#@Bert\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:4: warning: \"bread\" stands behind the block of 'Anna' and is not read; "
       "the keyword count 0 of 'Anna' on line 3 is probably too low\n",
       npcRecord("Anna", {}, {}) + npcRecord("Bert", {}, {})},
      {"lines behind a block that are no keywords: an empty line first", "npc.txt",
       "#@Anna\r\n0\r\n0\r\n\r\nbread\r\n0\r\nEOF\r\n", 0, "", npcRecord("Anna", {}, {})},
      // Blanks at the edges of a name or keyword are stored; in Huh and answer lines they are
      // free.
      {"blanks around names and keywords", "npc.txt",
       "#@Anna \r\n0\r\n4\r\n  job\r\n0\r\njob \r\n0\r\n\tale \r\n0\r\n \t\r\n0\r\n#@ Bert\r\n0\r\n"
       "0\r\n#@\tCid\t\r\n0\r\n0\r\nEOF\r\n",
       0,
       "npcmake: npc.txt:1: warning: the name of NPC 'Anna ' ends with a blank, which is stored as "
       "part of the name (blanks are never trimmed)\n"
       "npcmake: npc.txt:4: warning: keyword 1 '  job' of 'Anna ' starts with a blank, which is "
       "stored as part of the keyword (blanks are never trimmed)\n"
       "npcmake: npc.txt:6: warning: keyword 2 'job ' of 'Anna ' ends with a blank, which is "
       "stored as part of the keyword (blanks are never trimmed)\n"
       "npcmake: npc.txt:8: warning: keyword 3 '\tale ' of 'Anna ' starts with a tab and ends "
       "with a blank, which are stored as part of the keyword (blanks are never trimmed)\n"
       "npcmake: npc.txt:10: warning: keyword 4 ' \t' of 'Anna ' holds nothing but blanks, which "
       "are stored as part of the keyword (blanks are never trimmed)\n"
       "npcmake: npc.txt:12: warning: the name of NPC ' Bert' starts with a blank, which is "
       "stored as part of the name (blanks are never trimmed)\n"
       "npcmake: npc.txt:15: warning: the name of NPC '\tCid\t' starts and ends with a tab, which "
       "are stored as part of the name (blanks are never trimmed)\n",
       npcRecord("Anna ", {}, {{"  job", {}}, {"job ", {}}, {"\tale ", {}}, {" \t", {}}}) +
           npcRecord(" Bert", {}, {}) + npcRecord("\tCid\t", {}, {})},
      {"blanks in Huh and answer lines, and inside names and keywords", "npc.txt",
       "#@Old Marta\r\n1\r\n Eh? \r\n1\r\nfar away\r\n1\r\n  Over the hill.  \r\nEOF\r\n", 0, "",
       npcRecord("Old Marta", {" Eh? "}, {{"far away", {"  Over the hill.  "}}})},
      {"a name with a blank where it is cut", "npc.txt",
       "#@Smith of the N orth\r\n0\r\n0\r\nEOF\r\n", 0,
       "npcmake: npc.txt:1: warning: the name of NPC 'Smith of the N ' is cut to 15 of its 19 "
       "characters\n"
       "npcmake: npc.txt:1: warning: the name of NPC 'Smith of the N ' ends with a blank, which "
       "is stored as part of the name (blanks are never trimmed)\n",
       npcRecord("Smith of the N ", {}, {})},
      {"UTF-16 little-endian", "npc.txt", std::string("\xFF\xFE#\0@\0A\0", 8), 106,
       "npcmake: npc.txt is UTF-16 text; save it as plain text (code page 437 or ASCII) (invalid "
       "numeric format)\n",
       "old"},
      {"UTF-16 big-endian, named as it lies", "NPC.TXT", std::string("\xFE\xFF\0#\0@", 6), 106,
       "npcmake: NPC.TXT is UTF-16 text; save it as plain text (code page 437 or ASCII) (invalid "
       "numeric format)\n",
       "old"},
  };
  // The checks in this loop are EXPECT and not ASSERT, so a failing row reports all its
  // differences and the rows after it still run.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so that no row sees the npc.txt, NPC.TXT or npc.dat of the one
    // before it.
    TempDir dir;
    writeFile(dir / row.sourceName, row.source);
    // Three bytes that no row could get as a result of a finished run, so a file left alone can be
    // told from one that was written, even from one written empty.
    writeFile(dir / "npc.dat", "old");
    RunOptions options;
    options.directory = dir.path();
    ToolRun run = runTool(NPCMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, row.status);
    // What belongs on standard output depends only on the exit status here, so a warning may not
    // change it. That is why a row has no field for it.
    EXPECT_TRUE(isOutputOfStatus(run.out, row.status)) << run.out;
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(readFile(dir / "npc.dat"), row.data);
    // The source must come out byte for byte as it went in, also where the tool skipped a
    // byte-order mark or cut a line while reading.
    EXPECT_EQ(readFile(dir / row.sourceName), row.source);
  }
}

// Guards against false alarms: the text given to users as a model has to pass without a single
// message, both with its characters stored as they are and with --utf8.
TEST(NpcmakeWarnings, TheExampleTextGivesNone) {
  for (const char* mode : {"", "--utf8"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    // The example is copied into the temporary directory, so the run writes its npc.dat there and
    // not beside the example. The macro is wrapped in a std::string so that the file name can be
    // added with +.
    writeFile(dir / "npc.txt", readFile(std::string(EXAMPLES_DIR) + "/npc.txt"));
    RunOptions options;
    options.directory = dir.path();
    // The empty mode stands for no argument at all. Passing the empty string on would be an
    // argument of its own, which the tool refuses with status 64, as the usage test at the end of
    // this file shows.
    if (mode[0] != 0) options.arguments = {mode};
    ToolRun run = runTool(NPCMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // 4 * 2186 = 8744 bytes in both modes: --utf8 may change characters inside the file but never
    // its size.
    EXPECT_EQ(readFile(dir / "npc.dat").size(), 4 * 2186u);
  }
}

// The limit concerns the messages only. The test has to show both that the list stops at fifty
// with a closing count and that the blocks whose warnings were left out are still stored.
TEST(NpcmakeWarnings, AtMostFiftyAreShownAndOneLineCountsTheRest) {
  std::string source;
  for (int i = 0; i < 60; ++i) source += "#@Ann\r\ntwo\r\n0\r\n";
  TempDir dir;
  writeFile(dir / "npc.txt", source + "EOF\r\n");
  RunOptions options;
  options.directory = dir.path();
  ToolRun run = runTool(NPCMAKE_PATH, options);
  EXPECT_EQ(run.exitStatus, 0);
  // Standard error cut into lines without their line ends, which is why the expected strings below
  // have none either.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < run.err.size();) {
    std::size_t end = run.err.find('\n', start);
    lines.push_back(run.err.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 51u) << run.err;
  // The last warning shown belongs to block 49, so its line number is 3 * 49 + 2 = 149. This also
  // proves that the first fifty are kept, in order, and not some other fifty.
  EXPECT_EQ(lines[49],
            "npcmake: npc.txt:149: warning: Huh count of 'Ann': the count line "
            "\"two\" holds no digit and reads as 0");
  // 60 - 50 = 10. The closing line carries no file name or line number, since it speaks of no
  // single place in the text.
  EXPECT_EQ(lines[50], "npcmake: 10 more warnings not shown (only the first 50 are)");
  // All sixty records are expected, also those of the ten blocks whose warnings were not shown.
  std::string data;
  for (int i = 0; i < 60; ++i) data += annRecord;
  EXPECT_EQ(readFile(dir / "npc.dat"), data);
}

// Both files lie there in capitals, while the tool's usual names are in small letters. The
// replacement is made to fail because the message is what shows which name the tool settled on.
TEST(NpcmakeMessages, NameTheDataFileTheLetterCaseRuleFound) {
  TempDir dir;
  writeFile(dir / "NPC.TXT", "#@Ann\r\n0\r\n0\r\nEOF\r\n");
  writeFile(dir / "NPC.DAT", "old");
  // Read-only for everyone, set after the content is written, since the test itself has to be able
  // to fill the file first.
  chmod((dir / "NPC.DAT").c_str(), 0444);
  RunOptions options;
  options.directory = dir.path();
  ToolRun run = runTool(NPCMAKE_PATH, options);
  // The source is found and is valid, so the failure can only come from replacing the data file:
  // status 5 goes with "access denied", unlike the 201 and 106 of a text that cannot be read.
  EXPECT_EQ(run.exitStatus, 5);
  EXPECT_EQ(run.err,
            "npcmake: NPC.DAT: cannot replace the file: the file is read-only (access denied)\n");
  EXPECT_EQ(readFile(dir / "NPC.DAT"), "old");
  // The tool must not get round the read-only file by creating a second one under the small-letter
  // name. The check needs a file system that tells letter case apart; elsewhere both names would
  // mean the same file.
  EXPECT_FALSE(fileExists(dir / "npc.dat"));
}

// Covers unknown options, options with something added, known options with one argument too many,
// an empty argument and bare operands. "-" and "npc.txt" are among them because the usage line
// allows a file or "-" only behind --check.
TEST(NpcmakeArguments, EveryOtherArgumentIsAUsageErrorAndTouchesNoFile) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x"},          {"--helpx"}, {"extra"}, {"--help", "extra"}, {"-h", "-V"},
      {"--version=1"}, {""},        {"-"},     {"npc.txt"}};
  for (const std::vector<std::string>& arguments : cases) {
    // Each case has one or two arguments, and the trace shows both. It reads arguments[0] without
    // a test, so a case must not be an empty list; that would be a plain run in any event, not a
    // usage error.
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    TempDir dir;
    // A valid text on purpose: without the bad argument this run would succeed and replace
    // npc.dat, so finding "old" afterwards shows that the arguments are judged before any work is
    // done.
    writeFile(dir / "npc.txt", "#@Ann\r\n0\r\n0\r\nEOF\r\n");
    writeFile(dir / "npc.dat", "old");
    RunOptions options;
    options.directory = dir.path();
    options.arguments = arguments;
    ToolRun run = runTool(NPCMAKE_PATH, options);
    // 64 is the customary status for a command line used wrongly (EX_USAGE in sysexits.h), and it
    // keeps these refusals apart from errors in the text or the files.
    EXPECT_EQ(run.exitStatus, 64);
    // The usage text goes to standard error here, as part of the error, so a script that reads
    // standard output gets nothing.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.terminal, "");
    // Splits the message in two: the first line differs with the argument, so only its start is
    // checked, while everything behind it must match exactly.
    const std::size_t firstEnd = run.err.find('\n');
    // An ASSERT because the position is used below: npos + 1 wraps to 0, and the usage check would
    // then compare the whole of standard error.
    ASSERT_NE(firstEnd, std::string::npos) << run.err;
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with the tool's name.
    EXPECT_EQ(run.err.rfind("npcmake: ", 0), 0u) << run.err;
    // This compares all that follows the first line, so an extra line before or after the usage
    // fails too. A new option of the tool has to be added here.
    EXPECT_EQ(run.err.substr(firstEnd + 1),
              "Usage: npcmake [-h | --help] [-V | --version] [--utf8] [--allow-empty] [--check "
              "[FILE | -]] [--diagnostics FORMAT]\n");
    EXPECT_EQ(readFile(dir / "npc.dat"), "old");
    EXPECT_EQ(readFile(dir / "npc.txt"), "#@Ann\r\n0\r\n0\r\nEOF\r\n");
  }
}

}  // namespace
