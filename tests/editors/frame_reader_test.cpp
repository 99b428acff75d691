/*
 * Feeds byte streams to a FrameReader and checks which frames come out: whole messages, bad
 * headers and bodies over the limit. framesOf does the work for the tables by feeding a stream in
 * pieces and draining the reader after each one. The tests rest on two rules: the way the bytes
 * are split must not change the frames, and after a bad or oversized frame the reader must find
 * the next good one.
 */
#include "editors/gamedata-ls/frame_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds a copy of the body, because framesOf reuses one Frame for the following calls.
struct Seen {
  FrameKind kind;
  std::string body;
};

// Every frame of the stream, fed in pieces of piece bytes.
std::vector<Seen> framesOf(const std::string& stream, std::size_t piece,
                           std::size_t maxBody = 100) {
  FrameReader reader(maxBody);
  std::vector<Seen> seen;
  // piece must be above 0, or at would never advance. The last piece is cut to what is left: 23
  // bytes in pieces of 7 are fed as 7, 7, 7 and 2.
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
    // One piece can complete several frames, as when two messages are fed whole, so the reader is
    // drained until next returns false.
    Frame frame;
    while (reader.next(frame)) seen.push_back(Seen{frame.kind, frame.body});
  }
  return seen;
}

struct FrameCase {
  const char* name;
  std::string stream;
  std::vector<Seen> expected;
};

TEST(FrameReader, HeadersGoodAndBad) {
  const std::string ok = "Content-Length: 2\r\n\r\n{}";
  const std::vector<FrameCase> cases = {
      {"one message", ok, {{FrameKind::message, "{}"}}},
      {"two messages", ok + ok, {{FrameKind::message, "{}"}, {FrameKind::message, "{}"}}},
      {"name in any case, blanks around the value",
       "content-LENGTH:   2  \r\n\r\n{}",
       {{FrameKind::message, "{}"}}},
      {"a content type beside it",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}",
       {{FrameKind::message, "{}"}}},
      {"length 0",
       "Content-Length: 0\r\n\r\n" + ok,
       {{FrameKind::message, ""}, {FrameKind::message, "{}"}}},
      {"no length, then a good one",
       "Content-Type: x\r\n\r\n{}" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"a length that is no number",
       "Content-Length: 2x\r\n\r\n{}" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"a negative length",
       "Content-Length: -2\r\n\r\n{}" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"an empty length",
       "Content-Length:\r\n\r\n" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"two lengths that differ",
       "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"a header line without a colon",
       "Content-Length: 2\r\nnonsense\r\n\r\n{}" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"a length of more digits than 64 bits hold",
       "Content-Length: 99999999999999999999999\r\n\r\n" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"a line of garbage before a header",
       "garbage\r\n\r\n" + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"garbage run into a header spoils it",
       "garbage" + ok + ok,
       {{FrameKind::badHeader, ""}, {FrameKind::message, "{}"}}},
      {"the longest body taken",
       "Content-Length: 100\r\n\r\n" + std::string(100, 'x') + ok,
       {{FrameKind::message, std::string(100, 'x')}, {FrameKind::message, "{}"}}},
      {"one byte longer: passed over",
       "Content-Length: 101\r\n\r\n" + std::string(101, 'x') + ok,
       {{FrameKind::tooLarge, ""}, {FrameKind::message, "{}"}}},
  };
  for (const FrameCase& c : cases) {
    // Pieces of 1, 3 and 7 bytes split the line ends, the header and the body at different places;
    // the last size feeds everything at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, c.stream.size()}) {
      const std::vector<Seen> seen = framesOf(c.stream, piece);
      // Has to be an ASSERT: the loop below indexes expected by the positions in seen.
      ASSERT_EQ(seen.size(), c.expected.size()) << c.name << ", pieces of " << piece;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, c.expected[i].kind) << c.name << ", frame " << i;
        if (c.expected[i].kind == FrameKind::message) {
          EXPECT_EQ(seen[i].body, c.expected[i].body) << c.name << ", frame " << i;
        }
      }
    }
  }
}

TEST(FrameReader, HeaderLimit) {
  // A header that has not ended within the limit is given up; one of exactly the limit is read.
  const std::string field = "X-Padding: ";
  const std::string end = "\r\nContent-Length: 2\r\n\r\n{}";
  // The header with its blank line must fill the limit exactly. end also holds the two body bytes
  // "{}", which are no part of the header, hence the + 2.
  const std::size_t fill = maxHeaderBytes - field.size() - end.size() + 2;
  const std::string atLimit = field + std::string(fill, 'p') + end;
  ASSERT_EQ(atLimit.size() - 2, maxHeaderBytes);
  std::vector<Seen> seen = framesOf(atLimit, 4096);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, FrameKind::message);

  // The header is given up within the padding, yet the Content-Length line behind the rest of it
  // still starts a good message, so two frames are expected.
  const std::string beyond = field + std::string(fill + 4096, 'p') + end;
  seen = framesOf(beyond, 4096);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, FrameKind::badHeader);
  EXPECT_EQ(seen[1].kind, FrameKind::message);
}

TEST(FrameReader, MessageCutAnywhereWaits) {
  const std::string stream = "Content-Length: 5\r\n\r\nhello";
  // cut stops below the size, so at least the last byte is missing at first: cut 0 feeds nothing,
  // and cut 25 of 26 leaves "hell" waiting for its "o".
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    FrameReader reader(100);
    reader.feed(stream.data(), cut);
    Frame frame;
    EXPECT_FALSE(reader.next(frame)) << "cut at " << cut;
    reader.feed(stream.data() + cut, stream.size() - cut);
    ASSERT_TRUE(reader.next(frame)) << "cut at " << cut;
    EXPECT_EQ(frame.body, "hello");
  }
}

}  // namespace
