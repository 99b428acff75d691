// The language server's benchmark: gamedata-ls started as an editor starts it, over pipes, with
// its default settings. For a text of 1,000 NPCs it measures the time from a change (one count
// line edited) to the diagnostics that answer it, over many changes, and prints the median with
// the fastest and the slowest. Then, for texts of 1,000, 10,000, 30,000 (about 10 MB) and 500,000
// NPCs, the time from a request to its answer of the open (to its diagnostics), the outline, the
// inlay hints of the whole text and of one screen, a hover asked behind five outlines and a change
// sent behind five outlines (to its diagnostics), and the server's peak resident memory. Linux only
// (it reads /proc).
//
// ls_bench SERVER

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Server {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string pending;
};

Server start(const char* program) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::exit(1);
  Server server;
  server.pid = fork();
  if (server.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  server.in = in[1];
  server.out = out[0];
  return server;
}

void send(Server& server, const std::string& body) {
  const std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::size_t done = 0;
  while (done < message.size()) {
    const ssize_t put = write(server.in, message.data() + done, message.size() - done);
    if (put <= 0) std::exit(1);
    done += static_cast<std::size_t>(put);
  }
}

// The body of the next message that holds marker; the others are passed over.
std::string awaitMessage(Server& server, const std::string& marker) {
  char buffer[65536];
  for (;;) {
    const std::size_t end = server.pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::size_t length = std::stoul(server.pending.substr(16, end - 16));
      if (server.pending.size() >= end + 4 + length) {
        std::string body = server.pending.substr(end + 4, length);
        server.pending.erase(0, end + 4 + length);
        if (body.find(marker) != std::string::npos) return body;
        continue;
      }
    }
    pollfd polled{server.out, POLLIN, 0};
    if (poll(&polled, 1, 30000) <= 0) {
      std::fprintf(stderr, "ls_bench: no answer from the server\n");
      std::exit(1);
    }
    const ssize_t got = read(server.out, buffer, sizeof buffer);
    if (got <= 0) std::exit(1);
    server.pending.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string escaped(const std::string& text) {
  std::string json;
  for (char c : text) {
    if (c == '\r') {
      json += "\\r";
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else {
      json += c;
    }
  }
  return json;
}

// A text of count NPCs, each with two Huh lines and three keywords of two lines; the keyword
// count of the last NPC is on line countLine (from 0).
std::string npcText(int count, int& countLine) {
  std::string text = "Villagers of the benchmark\r\n";
  int line = 1;
  for (int n = 0; n < count; ++n) {
    text += "#@Villager " + std::to_string(n) + "\r\n2\r\nWhat was that?\r\nSay it again.\r\n";
    countLine = line + 4;
    text += "3\r\n";
    line += 5;
    for (int k = 0; k < 3; ++k) {
      text += "word" + std::to_string(k) +
              "\r\n2\r\nThe first line of an answer, of a usual length.\r\n";
      text += "The second line of the answer.\r\n";
      line += 4;
    }
  }
  text += "EOF\r\n";
  return text;
}

const char* uri = "file:///bench/npc.txt";

// With the server's default settings, as an editor starts it.
void initialize(Server& server) {
  send(server, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  awaitMessage(server, "\"id\":1");
  send(server, R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
}

void open(Server& server, const std::string& text) {
  send(server, std::string(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{)") +
                   R"("textDocument":{"uri":")" + uri +
                   R"(","languageId":"gamedata-npc","version":1,"text":")" + escaped(text) +
                   "\"}}}");
  awaitMessage(server, "publishDiagnostics");
}

void finish(Server& server) {
  send(server, R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  awaitMessage(server, "\"id\":2");
  send(server, R"({"jsonrpc":"2.0","method":"exit"})");
  int status = 0;
  waitpid(server.pid, &status, 0);
  close(server.in);
  close(server.out);
}

double milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string request(int id, const char* method, const std::string& params) {
  return std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(id) + R"(,"method":")" + method +
         R"(","params":{)" + params + "}}";
}

// A memory figure of a process in MB, from /proc: "VmHWM:" the peak resident memory, "VmRSS:"
// the resident memory now.
double memoryMegabytes(pid_t pid, const std::string& figure = "VmHWM:") {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(figure, 0) == 0) return std::atof(line.c_str() + figure.size()) / 1024.0;
  }
  return 0;
}

double peakMegabytes(pid_t pid) {
  return memoryMegabytes(pid);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ls_bench SERVER\n");
    return 64;
  }
  signal(SIGPIPE, SIG_IGN);
  const int rounds = 101;
  int countLine = 0;
  const std::string text = npcText(1000, countLine);
  Server server = start(argv[1]);
  initialize(server);
  open(server, text);
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    // The keyword count of the last NPC goes to 7 (out of range) and back.
    const char* value = round % 2 == 0 ? "7" : "3";
    const std::string change =
        std::string(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{)") +
        R"("textDocument":{"uri":")" + uri + R"(","version":)" + std::to_string(round + 2) +
        R"(},"contentChanges":[{"range":{"start":{"line":)" + std::to_string(countLine) +
        R"(,"character":0},"end":{"line":)" + std::to_string(countLine) +
        R"(,"character":1}},"text":")" + value + "\"}]}}";
    const auto start = Clock::now();
    send(server, change);
    awaitMessage(server, "\"version\":" + std::to_string(round + 2) + "}");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "gamedata-ls: 1,000 NPCs (%zu lines, %.1f MB), %d changes: diagnostics %.2f ms after a "
      "change (median; fastest %.2f ms, slowest %.2f ms)\n",
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
      static_cast<double>(text.size()) / 1e6, rounds, times[times.size() / 2], times.front(),
      times.back());
  finish(server);

  // Big documents: the open (to its diagnostics), the whole outline, the inlay hints of the
  // whole text and of one screen, and a hover asked while five outlines are queued, each time
  // from the request to its answer, with the peak resident memory after them.
  std::printf("big documents (ms from the request to its answer; peak resident memory):\n");
  for (const int count : {1000, 10000, 30000, 500000}) {
    int line = 0;
    const std::string big = npcText(count, line);
    Server measured = start(argv[1]);
    initialize(measured);
    auto begin = Clock::now();
    open(measured, big);
    const double opened = milliseconds(begin);
    const double openPeak = peakMegabytes(measured.pid);
    const double openResident = memoryMegabytes(measured.pid, "VmRSS:");
    int id = 10;
    const std::string document = std::string(R"("textDocument":{"uri":")") + uri + "\"}";
    begin = Clock::now();
    send(measured, request(++id, "textDocument/documentSymbol", document));
    const std::size_t outline = awaitMessage(measured, "\"id\":" + std::to_string(id) + ",").size();
    const double symbols = milliseconds(begin);
    const std::string whole = document + R"(,"range":{"start":{"line":0,"character":0},)" +
                              R"("end":{"line":)" + std::to_string(line + 40) +
                              R"(,"character":0}})";
    begin = Clock::now();
    send(measured, request(++id, "textDocument/inlayHint", whole));
    const std::size_t hints = awaitMessage(measured, "\"id\":" + std::to_string(id) + ",").size();
    const double allHints = milliseconds(begin);
    const std::string screen = document + R"(,"range":{"start":{"line":)" +
                               std::to_string(line / 2) + R"(,"character":0},"end":{"line":)" +
                               std::to_string(line / 2 + 60) + R"(,"character":0}})";
    begin = Clock::now();
    send(measured, request(++id, "textDocument/inlayHint", screen));
    awaitMessage(measured, "\"id\":" + std::to_string(id) + ",");
    const double screenHints = milliseconds(begin);
    // Five outlines, then a hover: the hover's answer is timed.
    for (int k = 0; k < 5; ++k) {
      send(measured, request(++id, "textDocument/documentSymbol", document));
    }
    begin = Clock::now();
    send(measured, request(++id, "textDocument/hover",
                           document + R"(,"position":{"line":)" + std::to_string(line) +
                               R"(,"character":0})"));
    awaitMessage(measured, "\"id\":" + std::to_string(id) + ",");
    const double hover = milliseconds(begin);
    // Five outlines, then a change of the last NPC's keyword count: to its diagnostics.
    for (int k = 0; k < 5; ++k) {
      send(measured, request(++id, "textDocument/documentSymbol", document));
    }
    begin = Clock::now();
    send(measured, std::string(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{)") +
                       document + R"(,"contentChanges":[{"range":{"start":{"line":)" +
                       std::to_string(line) + R"(,"character":0},"end":{"line":)" +
                       std::to_string(line) + R"(,"character":1}},"text":"7"}]}})");
    awaitMessage(measured, "publishDiagnostics");
    const double change = milliseconds(begin);
    const double peak = peakMegabytes(measured.pid);
    const double textMegabytes = static_cast<double>(big.size()) / (1024.0 * 1024.0);
    std::printf(
        "  %d NPCs, %.1f MB of text: open %.1f, outline %.1f (%.1f MB), hints of the whole text "
        "%.1f (%.1f MB), of one screen %.2f, hover behind 5 outlines %.2f, change behind 5 "
        "outlines to its diagnostics %.2f; %.1f MB (%.1fx the text; after the open %.1f MB "
        "resident, %.1fx, at most %.1f MB, %.1fx)\n",
        count, static_cast<double>(big.size()) / 1e6, opened, symbols,
        static_cast<double>(outline) / 1e6, allHints, static_cast<double>(hints) / 1e6, screenHints,
        hover, change, peak, peak / textMegabytes, openResident, openResident / textMegabytes,
        openPeak, openPeak / textMegabytes);
    finish(measured);
  }
  return 0;
}
