/*
 * Cuts a byte stream into frames with a small state machine over one buffer. feed appends what
 * arrives, and next reads on from at_, the first byte not taken, going from header to body and
 * back, or to searching after an unusable header and to skipping after a body over the limit.
 * takeHeader gives a frame only for a header that fails; a usable one just moves the state on. One
 * feed may complete several frames, so next is called until it gives false.
 */
#include "editors/gamedata-ls/frame_reader.h"

#include <cstring>

namespace {

constexpr char headerEnd[] = "\r\n\r\n";
constexpr char lengthName[] = "content-length";
// What a header starts with, looked for after a header that could not be used.
constexpr char headerStart[] = "Content-Length:";

bool sameLetters(const char* a, const char* lowerB, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerB[i]) return false;
  }
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

FrameReader::FrameReader(std::size_t maxBodyBytes) : maxBody_(maxBodyBytes) {}

void FrameReader::feed(const char* bytes, std::size_t count) {
  // Bytes of a body passed over never enter the buffer. With 10 remaining, a feed of 4 leaves 6; a
  // feed of 8 then drops 6, and the last 2 are kept as the start of a header.
  if (state_ == State::skipping) {
    const std::size_t passed = remaining_ < count ? static_cast<std::size_t>(remaining_) : count;
    remaining_ -= passed;
    bytes += passed;
    count -= passed;
    if (remaining_ == 0) state_ = State::header;
  }
  buffer_.append(bytes, count);
}

void FrameReader::compact() {
  if (at_ == buffer_.size()) {
    // The room a big message took is given back.
    if (buffer_.capacity() > (std::size_t{1} << 20)) {
      std::string().swap(buffer_);
    } else {
      buffer_.clear();
    }
    at_ = 0;
  } else if (at_ > 65536 && at_ > buffer_.size() / 2) {
    // More than half is taken here, so fewer bytes are moved down than are dropped.
    buffer_.erase(0, at_);
    at_ = 0;
  }
}

// True means that frame holds an error. False means either that bytes are missing or, once state_
// is body, that the header was good.
bool FrameReader::takeHeader(Frame& frame) {
  const std::size_t end = buffer_.find(headerEnd, at_, 4);
  if (end == std::string::npos || end + 4 - at_ > maxHeaderBytes) {
    if (end == std::string::npos && buffer_.size() - at_ <= maxHeaderBytes) return false;
    frame.kind = FrameKind::badHeader;
    frame.problem = "the header has no end within " + std::to_string(maxHeaderBytes) + " bytes";
    frame.body.clear();
    // The next header may start inside this one.
    ++at_;
    state_ = State::searching;
    return true;
  }
  bool found = false;
  bool valid = true;
  std::uint64_t length = 0;
  std::size_t line = at_;
  while (line < end) {
    std::size_t lineEnd = buffer_.find("\r\n", line, 2);
    if (lineEnd == std::string::npos || lineEnd > end) lineEnd = end;
    const std::size_t colon = buffer_.find(':', line);
    if (colon == std::string::npos || colon > lineEnd) {
      valid = false;
    } else if (colon - line == sizeof lengthName - 1 &&
               sameLetters(buffer_.data() + line, lengthName, colon - line)) {
      std::size_t i = colon + 1;
      while (i < lineEnd && isBlank(buffer_[i])) ++i;
      std::size_t last = lineEnd;
      while (last > i && isBlank(buffer_[last - 1])) --last;
      std::uint64_t value = 0;
      bool digits = i < last;
      for (std::size_t k = i; k < last && digits; ++k) {
        const char c = buffer_[k];
        // The bound keeps the next step from wrapping: at most 1844674407370955160 goes on, and
        // ten times that plus 9 still fits in 64 bits.
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) {
          digits = false;
        } else {
          value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
      }
      // A repeated Content-Length is accepted if the numbers agree: 5 and 5 pass, 5 and 6 do not.
      if (!digits || (found && value != length)) valid = false;
      found = true;
      length = value;
    }
    line = lineEnd + 2;
  }
  const std::size_t bodyStart = end + 4;
  frame.body.clear();
  if (!valid || !found) {
    frame.kind = FrameKind::badHeader;
    frame.problem = !found ? "the header has no Content-Length"
                           : "the header's Content-Length is not a number of bytes";
    // Without a usable length the end of the body is unknown, so searching looks through it for
    // the next header.
    at_ = bodyStart;
    state_ = State::searching;
    return true;
  }
  at_ = bodyStart;
  remaining_ = length;
  if (length > maxBody_) {
    frame.kind = FrameKind::tooLarge;
    frame.problem = "the message of " + std::to_string(length) + " bytes is longer than the " +
                    std::to_string(maxBody_) + " bytes taken";
    // Part of the body may be here already. With 500 bytes announced and 300 buffered, 300 are
    // passed now and 200 stay for feed to drop.
    const std::size_t here = buffer_.size() - at_;
    const std::size_t passed = remaining_ < here ? static_cast<std::size_t>(remaining_) : here;
    at_ += passed;
    remaining_ -= passed;
    state_ = remaining_ == 0 ? State::header : State::skipping;
    if (state_ == State::skipping) {
      buffer_.clear();
      at_ = 0;
    }
    return true;
  }
  if (buffer_.capacity() < at_ + length) buffer_.reserve(at_ + static_cast<std::size_t>(length));
  state_ = State::body;
  return false;
}

bool FrameReader::next(Frame& frame) {
  for (;;) {
    switch (state_) {
      case State::skipping:
        return false;
      case State::searching: {
        const std::size_t found = buffer_.find(headerStart, at_);
        if (found == std::string::npos) {
          // Keep what could be the start of a header cut in two.
          const std::size_t keep = sizeof headerStart - 2;
          // headerStart has 15 characters, so at most its first 14 can stand cut off at the end.
          if (buffer_.size() - at_ > keep) at_ = buffer_.size() - keep;
          compact();
          return false;
        }
        at_ = found;
        state_ = State::header;
        break;
      }
      case State::header:
        if (takeHeader(frame)) {
          compact();
          return true;
        }
        if (state_ == State::header) return false;
        break;
      case State::body:
        if (buffer_.size() - at_ < remaining_) return false;
        frame.kind = FrameKind::message;
        frame.problem.clear();
        if (at_ + remaining_ == buffer_.size() && buffer_.capacity() > (std::size_t{1} << 20)) {
          // A big body that ends what was fed is taken with the room it stands in, not copied.
          frame.body = std::move(buffer_);
          frame.body.erase(0, at_);
          // A string moved from has no set content, so it is made empty before at_ goes back to 0.
          buffer_ = std::string();
          at_ = 0;
        } else {
          frame.body.assign(buffer_, at_, static_cast<std::size_t>(remaining_));
          at_ += static_cast<std::size_t>(remaining_);
        }
        remaining_ = 0;
        state_ = State::header;
        compact();
        return true;
    }
  }
}

std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
