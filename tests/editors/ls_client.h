/*
 * Wraps JSON-RPC messages in Content-Length frames, writes them to a gamedata-ls process and cuts
 * its output back into messages. A request returns its id at once; waiting for the answer is a
 * second call, which puts by whatever else it reads, and the search for a notification looks there
 * before it reads on. Except where the handshake itself is tested, initialize comes first and
 * finish last.
 */
#pragma once

// A test client of the real gamedata-ls, spoken to over pipes as an editor speaks to it.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/built_path.h"
#include "tests/support/server_process.h"

using nlohmann::json;

inline constexpr int waitLimit = 10000;  // milliseconds any one answer may take

// The length counts bytes, not characters: the body {} goes out behind "Content-Length: 2", and an
// é in a body adds two.
inline std::string framedBody(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class Client {
 public:
  explicit Client(std::vector<std::string> arguments = {}) : server_(GAMEDATA_LS_PATH, arguments) {}

  void sendRaw(const std::string& bytes) { ASSERT_TRUE(server_.write(bytes)); }
  void send(const json& message) { sendRaw(framedBody(message.dump())); }
  void notify(const std::string& method, json params) {
    send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  int request(const std::string& method, json params) {
    const int id = ++lastId_;
    send(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    return id;
  }
  // The next message the server writes; a null value when none comes in time.
  json next() {
    std::string& out = server_.output();
    for (;;) {
      const std::size_t end = out.find("\r\n\r\n");
      if (end != std::string::npos) {
        // stoul skips the blank after the colon and stops at the CR. The first colon is taken, so
        // Content-Length has to be the first header.
        const std::size_t length = std::stoul(out.substr(out.find(':') + 1, end));
        if (!server_.readAtLeast(end + 4 + length, limit_)) return nullptr;
        json message = json::parse(out.substr(end + 4, length));
        // Only this message goes; the start of the next one may already be in the buffer.
        out.erase(0, end + 4 + length);
        return message;
      }
      if (!server_.readAtLeast(out.size() + 1, limit_)) return nullptr;
    }
  }
  // The answer to request id; notifications on the way are kept.
  json answer(int id) {
    for (;;) {
      json message = next();
      if (message.is_null()) return message;
      // A request of the server's own carries an id too, which may equal this one; its method
      // tells it apart.
      if (message.contains("id") && message["id"] == id && !message.contains("method")) {
        return message;
      }
      // Answers to other ids land here as well, and answer does not search here, so ask for
      // answers in the order they come.
      notifications_.push_back(std::move(message));
    }
  }
  json notification(const std::string& method) {
    for (auto it = notifications_.begin(); it != notifications_.end(); ++it) {
      // Reading a missing method from a non-const json adds a null one, so a kept answer simply
      // does not match.
      if ((*it)["method"] == method) {
        json found = *it;
        notifications_.erase(it);
        return found;
      }
    }
    for (;;) {
      json message = next();
      if (message.is_null() || message["method"] == method) return message;
      notifications_.push_back(std::move(message));
    }
  }
  // Options passed in replace the default whole: without debounceMilliseconds among them, the
  // server's own delay holds.
  void initialize(json options = json{{"debounceMilliseconds", 0}}) {
    const int id = request("initialize", json{{"processId", nullptr},
                                              {"rootUri", nullptr},
                                              {"capabilities", json::object()},
                                              {"initializationOptions", options}});
    const json reply = answer(id);
    ASSERT_TRUE(reply.contains("result")) << reply;
    notify("initialized", json::object());
  }
  void open(const std::string& uri, const std::string& text,
            const std::string& languageId = "gamedata") {
    notify("textDocument/didOpen",
           json{{"textDocument",
                 json{{"uri", uri}, {"languageId", languageId}, {"version", 1}, {"text", text}}}});
  }
  // The whole text replaced.
  void replace(const std::string& uri, int version, const std::string& text) {
    notify("textDocument/didChange",
           json{{"textDocument", json{{"uri", uri}, {"version", version}}},
                {"contentChanges", json::array({json{{"text", text}}})}});
  }
  // One incremental change.
  void edit(const std::string& uri, int version, json start, json end, const std::string& text) {
    notify("textDocument/didChange",
           json{{"textDocument", json{{"uri", uri}, {"version", version}}},
                {"contentChanges", json::array({json{{"range", json{{"start", std::move(start)},
                                                                    {"end", std::move(end)}}},
                                                     {"text", text}}})}});
  }
  // The next diagnostics published for uri.
  json diagnostics(const std::string& uri) {
    for (;;) {
      const json published = notification("textDocument/publishDiagnostics");
      if (published.is_null()) return published;
      // Publications for other texts are dropped here, not kept.
      if (published["params"]["uri"] == uri) return published["params"]["diagnostics"];
    }
  }
  // The server ends with status 0 only if shutdown came before exit. The wait for its end uses
  // waitLimit, whatever setWaitLimit has set.
  int finish() {
    const int id = request("shutdown", nullptr);
    EXPECT_TRUE(answer(id).contains("result"));
    notify("exit", nullptr);
    return server_.wait(waitLimit);
  }
  ServerProcess& process() { return server_; }
  // A longer limit for the answers about a huge text (a build with sanitizers is slow).
  void setWaitLimit(int milliseconds) { limit_ = milliseconds; }

 private:
  ServerProcess server_;
  int limit_ = waitLimit;
  int lastId_ = 0;
  std::vector<json> notifications_;
};

inline const std::string npcUri = "file:///game/npc.txt";
inline const std::string npcText =
    "Villagers\r\n#@Anna\r\n3\r\nWhat?\r\nEh?\r\nHm?\r\n7\r\njob\r\n1\r\nI work.\r\nEOF\r\n";

inline json at(int line, int character) {
  return json{{"line", line}, {"character", character}};
}

inline json documentParams(const std::string& uri) {
  return json{{"textDocument", json{{"uri", uri}}}};
}
