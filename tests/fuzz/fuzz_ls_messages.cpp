// The language server's message reader and dispatch on arbitrary bytes: the frames are the same
// whatever pieces the bytes arrive in, and every frame is handled without a crash, each request
// answered.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editors/gamedata-ls/frame_reader.h"
#include "editors/gamedata-ls/server.h"

namespace {

std::vector<Frame> framesOf(const std::uint8_t* data, std::size_t size, std::size_t piece) {
  FrameReader reader(4096);
  std::vector<Frame> frames;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t count = size - at < piece ? size - at : piece;
    reader.feed(reinterpret_cast<const char*>(data) + at, count);
    Frame frame;
    while (reader.next(frame)) frames.push_back(frame);
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Frame> whole = framesOf(data, size, size == 0 ? 1 : size);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 13;
  const std::vector<Frame> pieces = framesOf(data, size, piece);
  if (whole.size() != pieces.size()) std::abort();
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].kind != pieces[i].kind || whole[i].body != pieces[i].body) std::abort();
  }
  Server server;
  server.settings.debounce = std::chrono::milliseconds(0);
  const Clock::time_point now{};
  for (const Frame& frame : whole) {
    handleFrame(server, frame, now);
    publishDueDiagnostics(server, now);
    while (continueReplies(server, Clock::time_point::max())) {
    }
    server.outgoing.clear();
    if (server.exitStatus) break;
  }
  return 0;
}
