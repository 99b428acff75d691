// gamedata-ls: the language server of npc.txt, wep.txt and arm.txt, speaking the Language
// Server Protocol over standard input and output.

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "editors/gamedata-ls/frame_reader.h"
#include "editors/gamedata-ls/server.h"
#include "host/host.h"

namespace {

// Longest message taken; a longer one is passed over with an error.
constexpr std::size_t maxMessageBytes = std::size_t{1} << 30;

// The frames read from standard input, handed from the reading thread to the server.
struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<Frame> frames;
  bool ended = false;
};

// Reads standard input through the host until it ends or fails; a read gives what has arrived.
void readInput(Host& host, Inbox& inbox) {
  FrameReader reader(maxMessageBytes);
  static char buffer[65536];
  const HostHandle input = host.standardInput();
  for (;;) {
    std::uint32_t got = 0;
    if (host.read(input, buffer, sizeof buffer, got) != 0 || got == 0) break;
    reader.feed(buffer, got);
    Frame frame;
    while (reader.next(frame)) {
      std::lock_guard<std::mutex> hold(inbox.lock);
      inbox.frames.push_back(std::move(frame));
      inbox.arrived.notify_one();
      frame = Frame{};
    }
  }
  std::lock_guard<std::mutex> hold(inbox.lock);
  inbox.ended = true;
  inbox.arrived.notify_one();
}

// Writes all of bytes to standard output, in pieces the host takes; false when the output failed.
bool writeStandardOutput(Host& host, const char* bytes, std::size_t size) {
  constexpr std::size_t piece = std::size_t{1} << 30;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t count = std::min(piece, size - at);
    if (host.outputWrite(bytes + at, static_cast<std::uint32_t>(count)) != 0) return false;
  }
  return true;
}

bool writeOutgoing(Host& host, Server& server) {
  bool written = true;
  for (OutgoingMessage& message : server.outgoing) {
    // The header and the body's pieces apart: a long answer is not copied once more.
    std::size_t length = 0;
    for (const std::string& piece : message.pieces) length += piece.size();
    const std::string header = "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    written = writeStandardOutput(host, header.data(), header.size()) && written;
    for (std::string& piece : message.pieces) {
      written = writeStandardOutput(host, piece.data(), piece.size()) && written;
      std::string().swap(piece);
    }
  }
  server.outgoing.clear();
  return written;
}

// A change of a document: its diagnostics wait for it.
bool isChange(const Frame& frame) {
  return frame.kind == FrameKind::message &&
         frame.body.find("\"textDocument/didChange\"") != std::string::npos;
}

// Its last line names the manual: a man page, or in the Windows package its text beside the
// program.
const char usage[] =
    "usage: gamedata-ls [--stdio]\n"
    "The language server of npc.txt, wep.txt and arm.txt over standard input and output.\n"
#ifdef GAMEDATA_HELP_IN_PACKAGE_TEXTS
    "See gamedata-ls-manual.txt in the zip.\n";
#else
    "See man gamedata-ls.\n";
#endif

}  // namespace

int main(int argc, char** argv) {
  Host& host = systemHost();
  // Written byte for byte through the host, as the tools' are: --help and --version end their
  // lines with LF on every system.
  const auto say = [&host](const std::string& text, bool error) {
    if (error) {
      host.standardError(text.data(), static_cast<std::uint32_t>(text.size()));
    } else {
      host.standardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
    }
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stdio") == 0) continue;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "/?") == 0) {
      say(usage, false);
      return 0;
    }
    if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
      say("gamedata-ls " GAMEDATA_VERSION "\n", false);
      return 0;
    }
    say(std::string("gamedata-ls: unknown argument \"") + argv[i] + "\"\n" + usage, true);
    return 64;
  }
  // The protocol's text is UTF-8, also in a console window.
  host.setTextEncoding(TextEncoding::utf8);
  static Inbox inbox;
  std::thread reading(readInput, std::ref(host), std::ref(inbox));
  reading.detach();
  Server server;
  for (;;) {
    std::deque<Frame> frames;
    bool ended = false;
    {
      std::unique_lock<std::mutex> hold(inbox.lock);
      const auto ready = [&] { return !inbox.frames.empty() || inbox.ended; };
      const std::optional<Clock::time_point> due = nextDiagnosticsDue(server.schedule);
      if (!server.replies.empty()) {
        // A long answer goes on when no message waits.
      } else if (due) {
        inbox.arrived.wait_until(hold, *due, ready);
      } else {
        inbox.arrived.wait(hold, ready);
      }
      frames.swap(inbox.frames);
      ended = inbox.ended;
    }
    const bool hadFrames = !frames.empty();
    // Each frame is let go once handled, so that a big text is not held twice. The diagnostics
    // that are due are made when no further change follows.
    while (!frames.empty()) {
      Frame frame = std::move(frames.front());
      frames.pop_front();
      handleFrame(server, std::move(frame), Clock::now());
      if (server.exitStatus) break;
      bool changeNext = !frames.empty() && isChange(frames.front());
      if (frames.empty()) {
        std::lock_guard<std::mutex> hold(inbox.lock);
        changeNext = !inbox.frames.empty() && isChange(inbox.frames.front());
      }
      if (!changeNext) publishDueDiagnostics(server, Clock::now());
    }
    if (!server.exitStatus && !hadFrames) publishDueDiagnostics(server, Clock::now());
    writeOutgoing(host, server);
    bool waiting = false;
    {
      std::lock_guard<std::mutex> hold(inbox.lock);
      waiting = !inbox.frames.empty();
    }
    // A turn of the long answers, short enough that a message that comes meanwhile is answered
    // soon after.
    if (!server.exitStatus && !waiting && !server.replies.empty()) {
      continueReplies(server, Clock::now() + std::chrono::milliseconds(5));
      writeOutgoing(host, server);
    }
    if (server.exitStatus) return *server.exitStatus;
    if (ended && !hadFrames) {
      // The input ended without exit: what is due is published, then the server ends as exit
      // without shutdown would end it.
      server.schedule.due.clear();
      return server.shutDown ? 0 : 1;
    }
  }
}
