// gamedata-ls: the language server of npc.txt, wep.txt and arm.txt, speaking the Language
// Server Protocol over standard input and output.

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "editors/gamedata-ls/frame_reader.h"
#include "editors/gamedata-ls/server.h"
#include "host/standard_streams.h"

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

void readInput(Inbox& inbox) {
  FrameReader reader(maxMessageBytes);
  static char buffer[65536];
  for (;;) {
    const std::int64_t got = readStandardInput(buffer, sizeof buffer);
    if (got <= 0) break;
    reader.feed(buffer, static_cast<std::size_t>(got));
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

bool writeOutgoing(Server& server) {
  bool written = true;
  for (const std::string& body : server.outgoing) {
    const std::string message = framed(body);
    written = writeStandardOutput(message.data(), message.size()) && written;
  }
  server.outgoing.clear();
  return written;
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
  // Bytes as they are, here too: --help and --version end their lines with LF on every system,
  // as those of the tools do.
  setStandardStreamsBinary();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stdio") == 0) continue;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "/?") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
      std::fputs("gamedata-ls " GAMEDATA_VERSION "\n", stdout);
      return 0;
    }
    std::fprintf(stderr, "gamedata-ls: unknown argument \"%s\"\n%s", argv[i], usage);
    return 64;
  }
  static Inbox inbox;
  std::thread reading(readInput, std::ref(inbox));
  reading.detach();
  Server server;
  for (;;) {
    std::deque<Frame> frames;
    bool ended = false;
    {
      std::unique_lock<std::mutex> hold(inbox.lock);
      const auto ready = [&] { return !inbox.frames.empty() || inbox.ended; };
      const std::optional<Clock::time_point> due = nextDiagnosticsDue(server.schedule);
      if (due) {
        inbox.arrived.wait_until(hold, *due, ready);
      } else {
        inbox.arrived.wait(hold, ready);
      }
      frames.swap(inbox.frames);
      ended = inbox.ended;
    }
    for (const Frame& frame : frames) {
      handleFrame(server, frame, Clock::now());
      if (server.exitStatus) break;
      publishDueDiagnostics(server, Clock::now());
    }
    if (!server.exitStatus) publishDueDiagnostics(server, Clock::now());
    writeOutgoing(server);
    if (server.exitStatus) return *server.exitStatus;
    if (ended && frames.empty()) {
      // The input ended without exit: what is due is published, then the server ends as exit
      // without shutdown would end it.
      server.schedule.due.clear();
      return server.shutDown ? 0 : 1;
    }
  }
}
