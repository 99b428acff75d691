#include "common/utf8_text.h"

#include "common/code_page_437.h"

namespace {

bool continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// The length a sequence starting with this byte has, or 0 for a byte no sequence starts with.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the byte behind the lead (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool secondByteFits(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return continuation(second);
}

}  // namespace

std::size_t utf8SequenceAt(const unsigned char* chars, std::size_t count, std::size_t at) {
  if (chars[at] < 0x80) return 0;
  char32_t c = 0;
  return decodeUtf8(chars + at, count - at, c);
}

std::string firstUtf8Character(const unsigned char* chars, std::size_t count) {
  for (std::size_t at = 0; at < count; ++at) {
    if (chars[at] < 0x80) continue;
    if (std::size_t length = utf8SequenceAt(chars, count, at)) {
      return std::string(reinterpret_cast<const char*>(chars + at), length);
    }
  }
  return std::string();
}

bool cutInsideUtf8(const unsigned char* chars, std::size_t count, int next) {
  if (next < 0 || !continuation(static_cast<unsigned char>(next))) return false;
  // The lead byte is at most three bytes back; everything behind it must be continuations.
  for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
    const unsigned char byte = chars[count - back];
    if (continuation(byte)) continue;
    const std::size_t length = sequenceLength(byte);
    if (length <= back) return false;
    return back == 1 ? secondByteFits(byte, static_cast<unsigned char>(next)) : true;
  }
  return false;
}
