#pragma once

// The framing of protocol messages on a byte stream: a header of "Name: value" lines ended by
// CR LF, an empty line, then exactly Content-Length bytes of body. Bytes are fed in pieces as
// they arrive; each complete message, or each header that cannot be used, comes out as a frame.
// A message written is framed the same way.

#include <cstddef>
#include <cstdint>
#include <string>

enum class FrameKind : std::uint8_t {
  message,    // body holds the message
  badHeader,  // problem says what was wrong; the reader looks for the next header
  tooLarge,   // the body is longer than the reader takes; its bytes are passed over
};

struct Frame {
  FrameKind kind = FrameKind::message;
  std::string body;
  std::string problem;
};

// Longest header the reader waits for before it gives up on it.
constexpr std::size_t maxHeaderBytes = 8192;

class FrameReader {
 public:
  explicit FrameReader(std::size_t maxBodyBytes);

  void feed(const char* bytes, std::size_t count);
  // Takes the next frame out of what was fed; false when more bytes are needed.
  bool next(Frame& frame);

 private:
  enum class State : std::uint8_t { header, body, skipping, searching };
  bool takeHeader(Frame& frame);
  void compact();

  std::size_t maxBody_;
  std::string buffer_;
  std::size_t at_ = 0;  // the first byte of buffer_ not taken yet
  State state_ = State::header;
  std::uint64_t remaining_ = 0;  // of the body being read or passed over
};

// The framed form of a message to write: the header with the body's length, then the body.
std::string framed(const std::string& body);
