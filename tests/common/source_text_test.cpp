#include "common/source_text.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/failure_path.h"
#include "common/run.h"
#include "tests/support/temp_dir.h"

namespace {

class SourceTextTest : public ::testing::Test {
 protected:
  SourceTextTest() { text.run = &run; }
  void TearDown() override {
    if (text.open) (void)closeText(text);
  }
  void open(const std::string& bytes) {
    writeFile(dir / "source.txt", bytes);
    (void)openText(run, text, dir / "source.txt");
    ASSERT_EQ(run.pendingError, 0);
  }
  std::string line(std::uint8_t maximum = 255) {
    ShortString read{};
    (void)readLine(text, maximum, read);
    return std::string(reinterpret_cast<const char*>(read.chars), read.length);
  }
  std::vector<std::string> lines(std::size_t count, std::uint8_t maximum = 255) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < count; ++i) all.push_back(line(maximum));
    return all;
  }
  std::int32_t number() {
    std::int32_t value = readNumber(text);
    (void)skipLine(text);
    return value;
  }
  ::Run run{systemHost(), "test"};
  SourceText text{};
  TempDir dir;
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::uint8_t maximum;
  std::vector<std::string> expected;  // successive readLine results
};

TEST_F(SourceTextTest, LinesFollowTheByteRules) {
  const std::string x300(300, 'x');
  const LineCase cases[] = {
      {"CR alone ends a line", "ab\rcd\r", 255, {"ab", "cd", ""}},
      {"CR CR LF ends two lines", "ab\r\r\ncd", 255, {"ab", "", "cd", ""}},
      {"CR LF LF keeps the second LF", "ab\r\n\ncd\r\n", 255, {"ab", "\ncd", ""}},
      {"Ctrl-Z mid-line ends the text",
       "ab\x1A"
       "cd\r\nef",
       255,
       {"ab", "", ""}},
      {"NUL, tab and high bytes stay",
       std::string("a\0b\tc\xFF\x80\r\n", 9),
       255,
       {std::string("a\0b\tc\xFF\x80", 7), ""}},
      {"last line without a line end", "ab\r\ncd", 255, {"ab", "cd", ""}},
      {"past the end lines are empty", "", 255, {"", "", ""}},
      {"empty lines", "\r\n\r\nx", 255, {"", "", "x"}},
      {"a final Ctrl-Z changes nothing", "ab\r\n\x1A", 255, {"ab", ""}},
      {"300 characters with maximum 255", x300 + "\r\nnext", 255, {x300.substr(0, 255), "next"}},
      {"exactly the maximum", "abc\r\nd", 3, {"abc", "d"}},
      {"the rest of a long line is passed over", "abcdef\r\ng", 2, {"ab", "g"}},
      {"LF-only text has LF line ends", "ab\ncd\n\nef", 255, {"ab", "cd", "", "ef", ""}},
      {"a CR behind the Ctrl-Z does not count", "ab\ncd\x1A\r\n", 255, {"ab", "cd", ""}},
      {"LF first: CR LF later is one line end", "ab\ncd\r\nef", 255, {"ab", "cd", "ef", ""}},
      {"LF first: a lone CR ends a line too", "ab\ncd\ref\n", 255, {"ab", "cd", "ef", ""}},
      {"LF first: CR CR LF ends two lines", "ab\ncd\r\r\nef", 255, {"ab", "cd", "", "ef"}},
      {"CR first: a later LF alone is a character",
       "ab\r\ncd\nef\r\ng",
       255,
       {"ab", "cd\nef", "g", ""}},
      {"CR alone first: LF alone stays a character", "ab\rcd\n\ref", 255, {"ab", "cd\n", "ef", ""}},
      {"no line end at all is one line", "abc def", 255, {"abc def", ""}},
      {"an LF first behind a long first line decides",
       x300 + "\nb\rc",
       255,
       {x300.substr(0, 255), "b", "c", ""}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.bytes);
    EXPECT_EQ(lines(c.expected.size(), c.maximum), c.expected);
    EXPECT_EQ(run.pendingError, 0);
    (void)closeText(text);
  }
}

// What readLine tells of the line beside its kept part: the whole length, the byte behind a cut,
// and whether a byte of 128 or above may stand in it (false only for a plain ASCII line).
struct LineReport {
  const char* name;
  std::string bytes;
  std::uint8_t maximum;
  std::uint32_t length;
  int byteAfterCut;
  bool mayHoldHighBytes;
};

TEST_F(SourceTextTest, ALineTellsItsLengthItsCutAndWhetherItIsAscii) {
  const LineReport cases[] = {
      {"short ASCII", "abc\r\n", 255, 3, -1, false},
      {"ASCII of whole words", "abcdefghijklmnop\r\n", 255, 16, -1, false},
      {"cut", "abcdefghij\r\n", 4, 10, 'e', false},
      {"exactly the maximum", "abcdefghij\r\n", 10, 10, -1, false},
      {"tabs and controls inside", "a\tbcdefgh\x01ijklmnop\x1Bq\r\n", 255, 20, -1, false},
      {"a high byte in the last bytes", "abcdefgh\xE9\r\n", 255, 9, -1, true},
      {"a high byte in a whole word",
       "\xC3\xA9"
       "bcdefghijkl\r\n",
       255, 13, -1, true},
      {"a high byte behind the cut",
       "abcd\xC3\xA9"
       "fghijklmnop\n",
       4, 17, 0xC3, true},
      {"a high byte just before a tab", "ab\xE9\tcdefghijk\n", 255, 13, -1, true},
      {"a high byte behind a tab", "abc\tdef\xFFghijklm\n", 255, 15, -1, true},
      {"an LF alone in a CR text is a character", "\rabcdefgh\nijk\r", 255, 0, -1, false},
  };
  for (const LineReport& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.bytes);
    EXPECT_EQ(line(c.maximum), c.bytes.substr(0, std::min<std::size_t>(c.length, c.maximum)));
    EXPECT_EQ(text.lineLength, c.length);
    EXPECT_EQ(text.byteAfterCut, c.byteAfterCut);
    EXPECT_EQ(text.mayHoldHighBytes, c.mayHoldHighBytes);
    (void)closeText(text);
  }
  // The second line of the CR text, with its LF inside, is measured whole.
  open("\rabcdefgh\nijk\r");
  line();
  EXPECT_EQ(line(4), "abcd");
  EXPECT_EQ(text.lineLength, 12u);
  EXPECT_EQ(text.byteAfterCut, 'e');
}

TEST_F(SourceTextTest, NumbersFollowTheTokenRules) {
  open(
      "12 swords\r\n\r\n   \r\n -7\r\n$1F\tx\r\n+5\x1A"
      "99\r\n");
  EXPECT_EQ(number(), 12);
  EXPECT_EQ(number(), -7);  // blank lines and blanks ahead of a number are crossed
  EXPECT_EQ(text.itemLine, 4u);
  EXPECT_EQ(number(), 31);
  EXPECT_EQ(number(), 5);  // a Ctrl-Z right behind a token ends it, and the text
  EXPECT_EQ(number(), 0);
  EXPECT_EQ(line(), "");
  EXPECT_EQ(run.pendingError, 0);
}

TEST_F(SourceTextTest, LongTokensAreCutAfter32Characters) {
  open(std::string(32, '0') + "005\r\n9\r\n" + std::string(33, '1') + "\r\n");
  EXPECT_EQ(number(), 0);  // the skipLine passes over the remaining 005
  EXPECT_EQ(number(), 9);
  EXPECT_EQ(number(), 0);
  EXPECT_EQ(run.pendingError, 106);
}

TEST_F(SourceTextTest, AnInvalidTokenIsPendingWithItsLine) {
  open("1\r\n2\r\n12abc more\r\nnext\r\n");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(number(), 2);
  EXPECT_EQ(readNumber(text), 0);
  EXPECT_EQ(run.pendingError, 106);
  EXPECT_EQ(run.failureReport.line, 3u);
  EXPECT_NE(run.failureReport.detail.find("\"12abc\""), std::string::npos);
  // While the error is pending nothing moves.
  (void)skipLine(text);
  EXPECT_EQ(line(), "");
  run.pendingError = 0;
  EXPECT_EQ(line(), " more");
}

TEST_F(SourceTextTest, FeaturesAcrossABufferFillingReadAsInsideOne) {
  // Moves a line end, a token and a Ctrl-Z over the edge between two fillings of the buffer.
  for (std::uint32_t length = sourceBufferSize - 20; length <= sourceBufferSize + 1; ++length) {
    SCOPED_TRACE(length);
    open(std::string(length, 'a') +
         "\r\n123456 x\r\nab\r\ntail\x1A"
         "ignored\r\n");
    EXPECT_EQ(line(), std::string(255, 'a'));
    EXPECT_EQ(number(), 123456);
    EXPECT_EQ(line(), "ab");
    EXPECT_EQ(line(), "tail");
    EXPECT_EQ(line(), "");
    EXPECT_EQ(text.line, 4u);
    EXPECT_EQ(run.pendingError, 0);
    (void)closeText(text);
  }
}

TEST_F(SourceTextTest, TheFirstLineEndDecidesFarBehindTheFirstFilling) {
  // No CR in the whole text: LF ends the lines, even far behind the first filling.
  std::string lfText;
  for (int i = 0; i < 5000; ++i) lfText += "line " + std::to_string(i) + "\n";
  open(lfText);
  EXPECT_EQ(line(), "line 0");
  for (int i = 1; i < 4999; ++i) (void)skipLine(text);
  EXPECT_EQ(line(), "line 4999");
  EXPECT_EQ(line(), "");
  (void)closeText(text);

  // The first line end is a CR far behind the first filling: later LFs alone are characters.
  const std::string far(sourceBufferSize * 2, 'a');
  open(far + "\r\nb\nc\r\nd");
  EXPECT_EQ(line(), std::string(255, 'a'));
  EXPECT_EQ(line(), "b\nc");
  EXPECT_EQ(line(), "d");
  (void)closeText(text);

  // The same with an LF first: the CR LF and the lone CR behind it end lines too.
  open(far + "\nb\r\nc\rd");
  EXPECT_EQ(lines(5), (std::vector<std::string>{std::string(255, 'a'), "b", "c", "d", ""}));
  EXPECT_EQ(text.line, 4u);
}

// Numbers count their lines by the same rule: an invalid token is reported on its own line.
TEST_F(SourceTextTest, NumbersCrossLineEndsByTheSameRule) {
  open("1\n\r\n\r2\nxx\n");
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(number(), 2);
  EXPECT_EQ(readNumber(text), 0);
  EXPECT_EQ(run.pendingError, 106);
  EXPECT_EQ(run.failureReport.line, 5u);
  run.pendingError = 0;
}

#ifndef _WIN32
// Pipes, FIFOs and symbolic links to devices as POSIX makes them (the Windows host's devices
// are tested in tests/windows).

// The text is read once from its start, so a pipe reads as a file does: an LF text of more
// than one filling, written into a pipe, gives its lines.
TEST_F(SourceTextTest, APipeReadsAsAFileDoes) {
  std::string lfText;
  for (int i = 0; i < 3000; ++i) lfText += "row " + std::to_string(i) + "\n";
  ASSERT_GT(lfText.size(), std::size_t{sourceBufferSize});
  open("");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  run.host.close(text.handle);
  text.handle = ends[0];
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < lfText.size()) {
      ssize_t n = write(ends[1], lfText.data() + done, lfText.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(ends[1]);
  });
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) expected.push_back("row " + std::to_string(i));
  expected.push_back("");
  EXPECT_EQ(lines(3001), expected);
  writer.join();
  EXPECT_EQ(run.pendingError, 0);
}

// Only a regular file is a source text: anything else is refused with 5 before a read, and a
// FIFO without a writer does not hold the open.
TEST_F(SourceTextTest, OnlyARegularFileIsRead) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  makeDirectory(dir / "directory");
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  for (const char* name : {"fifo", "directory", "zero"}) {
    SCOPED_TRACE(name);
    run.pendingError = 0;
    (void)openText(run, text, dir / name);
    EXPECT_EQ(run.pendingError, 5);
    EXPECT_FALSE(text.open);
    EXPECT_NE(run.failureReport.detail.find("not a regular file"), std::string::npos)
        << run.failureReport.detail;
  }
  run.pendingError = 0;
}
#endif

// A text saved as UTF-16 is refused with 106 as it is opened, with its byte-order mark or
// without one: then its first two characters are ASCII, a NUL and a byte that is not, twice in
// the same order. Every other start is read as single bytes.
TEST_F(SourceTextTest, UTF16IsRefusedWithAndWithoutItsMark) {
  struct Case {
    const char* name;
    std::string bytes;
    bool refused;
  };
  const Case cases[] = {
      {"little-endian mark", std::string("\xFF\xFE#\0", 4), true},
      {"big-endian mark", std::string("\xFE\xFF\0#", 4), true},
      {"a mark alone", std::string("\xFF\xFE", 2), true},
      {"little-endian, no mark", std::string("#\0@\0A\0", 6), true},
      {"big-endian, no mark", std::string("\0#\0@\0A", 6), true},
      {"little-endian, no mark, four bytes only", std::string("E\0O\0", 4), true},
      {"big-endian, no mark, four bytes only", std::string("\0E\0O", 4), true},
      {"three bytes of a start are too few", std::string("#\0@", 3), false},
      {"a NUL as the fourth byte alone", std::string("#@A\0", 4), false},
      {"NULs as the second and third bytes", std::string("#\0\0A", 4), false},
      {"four NULs", std::string(4, '\0'), false},
      {"NULs in the order of neither", std::string("\0#@\0", 4), false},
      {"a NUL first, then three others", std::string("\0#@A", 4), false},
      {"a UTF-8 mark", "\xEF\xBB\xBF#@A", false},
      {"plain text", "#@Ann\r\n", false},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (utf8 ? ", read as UTF-8" : ""));
      writeFile(dir / "source.txt", c.bytes);
      run.pendingError = 0;
      text.utf8 = utf8;
      (void)openText(run, text, dir / "source.txt");
      if (c.refused) {
        EXPECT_EQ(run.pendingError, 106);
        EXPECT_EQ(run.failureReport.detail,
                  dir / "source.txt" + " is UTF-16 text; save it as " +
                      (utf8 ? "UTF-8" : "plain text (code page 437 or ASCII)"));
      } else {
        EXPECT_EQ(run.pendingError, 0);
      }
      run.pendingError = 0;
      if (text.open) (void)closeText(text);
      text.utf8 = false;
    }
  }
}

TEST_F(SourceTextTest, StepsOnAClosedTextFail) {
  ASSERT_FALSE(text.open);
  EXPECT_EQ(line(), "");
  EXPECT_EQ(run.pendingError, 104);
  run.pendingError = 0;
  (void)closeText(text);
  EXPECT_EQ(run.pendingError, 103);
}

TEST_F(SourceTextTest, AMissingTextIsNotFound) {
  (void)openText(run, text, dir / "missing.txt");
  EXPECT_EQ(run.pendingError, 2);
  EXPECT_FALSE(text.open);
  run.pendingError = 0;
  (void)openText(run, text, dir / "no-such-directory/missing.txt");
  EXPECT_EQ(run.pendingError, 3);
}

}  // namespace
