/*
 * Takes one frame at a time from the editor, sorts it into request or notification, and changes
 * the Server or queues messages in outgoing, which the caller has to write out. Changes to
 * documents only schedule diagnostics; publishDueDiagnostics makes them once they are due. Short
 * answers are queued at once, while long ones wait in replies and grow in continueReplies between
 * other messages. A document's generation guards those long answers: one begun on an older
 * generation is given up with an error instead of being finished on changed text.
 */
#include "editors/gamedata-ls/server.h"

#include <new>

#include "editors/gamedata-ls/features.h"
#include "editors/gamedata-ls/json_rpc.h"

namespace {

// Items of an outline, folds or hints written at once; a longer answer is written in turns.
constexpr std::uint32_t shortReplyItems = 256;
// Items written between two looks at the clock.
constexpr std::uint32_t itemsOfAStep = 256;

void answer(Server& server, const json& id, json result) {
  server.outgoing.push_back(resultMessage(id, std::move(result)));
}

// The id is null for input from which no request id could be read.
void fail(Server& server, const json& id, int code, const std::string& text) {
  server.outgoing.push_back(errorMessage(id, code, text));
}

json capabilities() {
  // didChange relies on two of these values: change 2 asks the editor for incremental edits with
  // ranges, and utf-16 fixes the unit in which their characters are counted.
  return json{{"capabilities",
               json{{"positionEncoding", "utf-16"},
                    {"textDocumentSync", json{{"openClose", true}, {"change", 2}}},
                    {"hoverProvider", true},
                    {"documentSymbolProvider", true},
                    {"foldingRangeProvider", true},
                    {"inlayHintProvider", true},
                    {"codeActionProvider", json{{"codeActionKinds", json::array({"quickfix"})}}}}},
              {"serverInfo", json{{"name", "gamedata-ls"}, {"version", GAMEDATA_VERSION}}}};
}

// An analysis slower than this is not made again for every change of a burst.
constexpr std::chrono::milliseconds slowAnalysis{50};

// The wait before the diagnostics of a change: none while the document's analysis is fast (the
// server analyses when no further message is queued, so a burst of changes is analysed once).
Clock::duration diagnosticsDelay(const Server& server, const std::string& uri) {
  // A debounce set by the editor holds for fast documents too, even when it is 0. Otherwise, with
  // the default of 150 ms, a document whose analysis took 80 ms waits 150 ms and one that took 20
  // ms does not wait.
  if (server.settings.debounceSet) return server.settings.debounce;
  const auto found = server.documents.find(uri);
  if (found != server.documents.end() && found->second.analysisTime >= slowAnalysis) {
    return server.settings.debounce;
  }
  return Clock::duration::zero();
}

void publish(Server& server, Document& document) {
  // An empty list is sent rather than nothing, because the editor keeps the last list it got for a
  // URI until another replaces it.
  if (document.outOfStep) {
    // Findings on lines the editor does not have would stand on wrong lines: none are shown.
    server.outgoing.push_back(notificationMessage(
        "textDocument/publishDiagnostics",
        json{
            {"uri", document.uri}, {"version", document.version}, {"diagnostics", json::array()}}));
    return;
  }
  server.outgoing.push_back(notificationMessage("textDocument/publishDiagnostics",
                                                diagnosticsOf(document, server.settings)));
}

// Tells the editor once that its lines of the document are not the protocol's.
void tellOutOfStep(Server& server, Document& document) {
  // outOfStepTold keeps the warning from being repeated with every further change.
  if (!document.outOfStep || document.outOfStepTold) return;
  document.outOfStepTold = true;
  const std::string where = "line " + std::to_string(document.strayPosition.line + 1) +
                            ", character " + std::to_string(document.strayPosition.character + 1);
  server.outgoing.push_back(notificationMessage(
      "window/showMessage",
      json{{"type", 2},
           {"message", "gamedata-ls: the editor's lines of " + document.uri +
                           " are not the ones of the protocol: it changed the text at " + where +
                           ", which the text has not. The editor splits the text's line ends "
                           "otherwise (a text that mixes CR LF, LF and CR); its findings are "
                           "taken away until the file is opened again."}}));
}

// The string member name of value, moved out of it: the text of a document is not copied.
bool takeString(json& value, const char* name, std::string& out) {
  if (!value.is_object()) return false;
  const auto found = value.find(name);
  if (found == value.end() || !found->is_string()) return false;
  // The member stays in value as a string of unspecified content, so it must not be read again.
  out = std::move(found->get_ref<std::string&>());
  return true;
}

void didOpen(Server& server, json& params, Clock::time_point now) {
  json* item =
      params.is_object() && params.contains("textDocument") ? &params["textDocument"] : nullptr;
  std::string uri;
  std::string text;
  std::int64_t version = 0;
  if (item == nullptr || !stringMember(*item, "uri", uri) || !takeString(*item, "text", text)) {
    return;
  }
  // The result is ignored on purpose: without an integer version the 0 from above stands. A
  // missing languageId likewise stays empty and does not stop the opening.
  integerMember(*item, "version", version);
  std::string languageId;
  stringMember(*item, "languageId", languageId);
  openDocument(server.documents, uri, documentKindOf(server.settings, uri, languageId), version,
               std::move(text));
  // Kept with the document so that didChangeConfiguration can work out its kind again under new
  // settings.
  server.documents[uri].languageId = languageId;
  if (server.documents[uri].kind != DocumentKind::none) {
    scheduleDiagnostics(server.schedule, uri, now + diagnosticsDelay(server, uri));
  }
}

void didChange(Server& server, json& params, Clock::time_point now) {
  std::string uri;
  if (!documentUri(params, uri)) return;
  const auto found = server.documents.find(uri);
  const json* changes = member(params, "contentChanges");
  if (found == server.documents.end() || changes == nullptr || !changes->is_array()) return;
  Document& document = found->second;
  std::int64_t version = document.version;
  // documentUri has succeeded, so textDocument is there and member does not give nullptr. Without
  // an integer version the document keeps its old one.
  if (integerMember(*member(params, "textDocument"), "version", version)) {
    document.version = version;
  }
  // The edits are applied in the order sent, because each range refers to the text as the edits
  // before it left it. The loop goes through params and not through changes, since takeString
  // moves the text out and needs a value it can modify.
  for (json& change : params["contentChanges"]) {
    TextChange edit;
    if (!takeString(change, "text", edit.text)) continue;
    const json* range = member(change, "range");
    if (range != nullptr) {
      const json* start = member(*range, "start");
      const json* end = member(*range, "end");
      if (start == nullptr || end == nullptr || !positionOf(*start, edit.start) ||
          !positionOf(*end, edit.end)) {
        continue;
      }
      edit.whole = false;
    }
    changeDocument(document, std::move(edit));
  }
  tellOutOfStep(server, document);
  if (document.kind != DocumentKind::none) {
    scheduleDiagnostics(server.schedule, uri, now + diagnosticsDelay(server, uri));
  }
}

void didClose(Server& server, const json& params) {
  std::string uri;
  if (!documentUri(params, uri)) return;
  const auto found = server.documents.find(uri);
  if (found == server.documents.end()) return;
  // Done while the URI is still known as open, so that no scheduled run is left for a document
  // that is gone.
  cancelDiagnostics(server.schedule, uri);
  if (found->second.kind != DocumentKind::none) {
    server.outgoing.push_back(notificationMessage(
        "textDocument/publishDiagnostics", json{{"uri", uri}, {"diagnostics", json::array()}}));
  }
  // Long answers about this document are not ended here: continueReplies no longer finds the URI
  // and fails them with contentModified.
  server.documents.erase(found);
}

void didChangeConfiguration(Server& server, const json& params, Clock::time_point now) {
  const json* settings = member(params, "settings");
  if (settings == nullptr) return;
  applySettings(server.settings, *settings);
  for (auto& [uri, document] : server.documents) {
    // New settings can change both the kind and the way the text is analysed, so every open
    // document is sorted again and its old analysis dropped.
    document.kind = documentKindOf(server.settings, uri, document.languageId);
    document.analysis.reset();
    // The text is the same, but long answers begun under the old settings must not go on; the new
    // generation makes continueReplies end them.
    ++document.generation;
    if (document.kind != DocumentKind::none) {
      scheduleDiagnostics(server.schedule, uri, now + diagnosticsDelay(server, uri));
    }
  }
}

// The document a request is about, or nullptr when it is not open or of no kind.
Document* requestedDocument(Server& server, const json& params) {
  std::string uri;
  if (!documentUri(params, uri)) return nullptr;
  const auto found = server.documents.find(uri);
  // A document out of step counts as absent too, since the editor's positions in it do not fit the
  // text held here.
  if (found == server.documents.end() || found->second.kind == DocumentKind::none ||
      found->second.outOfStep) {
    return nullptr;
  }
  return &found->second;
}

// Each path either queues one answer or puts a LongReply into replies, which is answered later by
// continueReplies, a cancellation or shutdown. The order of the checks decides which error an
// early or late request gets.
void request(Server& server, const Message& message) {
  const std::string& method = message.method;
  // Tested ahead of the state checks below, as it is the one request an uninitialized server
  // accepts. A second initialize is refused, also after shutdown.
  if (method == "initialize") {
    if (server.initialized) {
      fail(server, message.id, rpc::invalidRequest, "the server is initialized already");
      return;
    }
    const json* options = member(message.params, "initializationOptions");
    if (options != nullptr) applySettings(server.settings, *options);
    server.initialized = true;
    answer(server, message.id, capabilities());
    return;
  }
  if (!server.initialized) {
    fail(server, message.id, rpc::serverNotInitialized, "the server is not initialized yet");
    return;
  }
  if (server.shutDown) {
    fail(server, message.id, rpc::invalidRequest, "the server is shut down");
    return;
  }
  if (method == "shutdown") {
    server.shutDown = true;
    // No more work: the long answers being written end here.
    for (const LongReply& reply : server.replies) {
      fail(server, reply.id, rpc::requestFailed, "the server is shut down");
    }
    server.replies.clear();
    // The nullptr becomes a JSON null, the result the protocol gives to a successful shutdown.
    answer(server, message.id, nullptr);
    return;
  }
  // Unknown methods are turned away before the params are read, so they get methodNotFound and not
  // a complaint about a missing URI.
  const bool known = method == "textDocument/hover" || method == "textDocument/inlayHint" ||
                     method == "textDocument/documentSymbol" ||
                     method == "textDocument/foldingRange" || method == "textDocument/codeAction";
  if (!known) {
    fail(server, message.id, rpc::methodNotFound, "no method " + method);
    return;
  }
  std::string uri;
  if (!documentUri(message.params, uri)) {
    fail(server, message.id, rpc::invalidParams, method + " needs textDocument.uri");
    return;
  }
  Document* document = requestedDocument(server, message.params);
  if (document == nullptr) {
    // A document without answers is no error to the editor: hover gets null, and the methods that
    // return lists get an empty one.
    answer(server, message.id, method == "textDocument/hover" ? json(nullptr) : json::array());
    return;
  }
  if (method == "textDocument/hover") {
    answer(server, message.id, hoverOf(*document, server.settings, message.params));
  } else if (method == "textDocument/inlayHint" || method == "textDocument/documentSymbol" ||
             method == "textDocument/foldingRange") {
    // Written at once when short; otherwise a turn at a time, between the other messages.
    const ReplyKind kind = method == "textDocument/inlayHint"        ? ReplyKind::hints
                           : method == "textDocument/documentSymbol" ? ReplyKind::symbols
                                                                     : ReplyKind::folds;
    LongReply reply =
        startReply(message.id, *document, server.settings.analysis, kind, message.params);
    // The first call asks for up to 256 items. If that finishes the answer it goes out now; if
    // not, the part already made moves into replies and continueReplies goes on from there.
    if (continueReply(reply, *document, server.settings.analysis, shortReplyItems)) {
      server.outgoing.push_back(takeReply(reply));
    } else {
      server.replies.push_back(std::move(reply));
    }
  } else {
    answer(server, message.id, codeActionsOf(*document, server.settings, message.params));
  }
}

void notification(Server& server, Message& message, Clock::time_point now) {
  const std::string& method = message.method;
  // Tested ahead of the state check, because exit has to work in any state. The status tells
  // whether a shutdown came before it.
  if (method == "exit") {
    server.exitStatus = server.shutDown ? 0 : 1;
    return;
  }
  // Before initialize, and after shutdown, notifications other than exit are dropped.
  if (!server.initialized || server.shutDown) return;
  if (method == "textDocument/didOpen") {
    didOpen(server, message.params, now);
  } else if (method == "textDocument/didChange") {
    didChange(server, message.params, now);
  } else if (method == "textDocument/didClose") {
    didClose(server, message.params);
  } else if (method == "workspace/didChangeConfiguration") {
    didChangeConfiguration(server, message.params, now);
  } else if (method == "$/cancelRequest") {
    const json* id = member(message.params, "id");
    if (id == nullptr) return;
    // Only long answers can still be waiting when a cancellation arrives, as the other requests
    // were answered while they were handled. An id that is not found is ignored.
    for (auto reply = server.replies.begin(); reply != server.replies.end(); ++reply) {
      // JSON values are compared with their type, so the number 1 does not cancel a request with
      // the id "1".
      if (reply->id == *id) {
        // The error is queued before the erase because it reads reply->id. The erase makes the
        // iterator invalid, hence the return right after it.
        fail(server, reply->id, rpc::requestCancelled, "the request was cancelled");
        server.replies.erase(reply);
        return;
      }
    }
  }
}

}  // namespace

namespace {

// Answers a frame whose body, when it is a message, is parsed into message (parsed: its JSON was
// valid).
void handleParsed(Server& server, const Frame& frame, bool parsed, Message& message,
                  Clock::time_point now) {
  // The frame's kind is tested before parsed, which is false for such frames as well; the other
  // order would report a bad header as invalid JSON.
  if (frame.kind != FrameKind::message) {
    fail(server, nullptr,
         frame.kind == FrameKind::badHeader ? rpc::parseError : rpc::invalidRequest, frame.problem);
    return;
  }
  if (!parsed) {
    fail(server, nullptr, rpc::parseError, "the message is not valid JSON");
    return;
  }
  if (message.kind == MessageKind::invalid) {
    fail(server, message.id, rpc::invalidRequest, message.problem);
    return;
  }
  // A response is dropped without an answer, since answering one would itself break the protocol.
  if (message.kind == MessageKind::response) return;
  // The server's own failures (no memory for a huge text, a member of an unexpected type that
  // the reading above let through) answer the one message, and the server goes on.
  try {
    // Both handlers below answer only requests: a notification has no id to answer, so its failure
    // ends silently. bad_alloc has to be caught first, as it is itself a std::exception.
    if (message.kind == MessageKind::request) {
      request(server, message);
    } else {
      notification(server, message, now);
    }
  } catch (const std::bad_alloc&) {
    if (message.kind == MessageKind::request) {
      fail(server, message.id, rpc::requestFailed, "the server ran out of memory");
    }
  } catch (const std::exception& problem) {
    if (message.kind == MessageKind::request) {
      fail(server, message.id, rpc::internalError, problem.what());
    }
  }
}

}  // namespace

void handleFrame(Server& server, const Frame& frame, Clock::time_point now) {
  Message message;
  // The body is parsed only when the frame holds a message; for other frames message stays empty
  // and handleParsed does not look at it.
  const bool parsed = frame.kind == FrameKind::message && parseMessage(frame.body, message);
  handleParsed(server, frame, parsed, message, now);
}

// After the swap frame.body is empty, so handleParsed may use only the frame's kind and problem.
// Swapping with a temporary gives the memory back, where clear() could keep the capacity.
void handleFrame(Server& server, Frame&& frame, Clock::time_point now) {
  Message message;
  const bool parsed = frame.kind == FrameKind::message && parseMessage(frame.body, message);
  // The body of a big text is let go before the text is read: it is held once, in its document.
  std::string().swap(frame.body);
  handleParsed(server, frame, parsed, message, now);
}

void publishDueDiagnostics(Server& server, Clock::time_point now) {
  for (const std::string& uri : takeDueDiagnostics(server.schedule, now)) {
    // A URI that is no longer open is passed over.
    const auto found = server.documents.find(uri);
    if (found != server.documents.end()) publish(server, found->second);
  }
}

bool continueReplies(Server& server, Clock::time_point until) {
  while (!server.replies.empty()) {
    // The oldest answer is worked on until it is finished or fails, so the answers end in the
    // order they were queued. The reference dies with pop_front and is taken anew in each round.
    LongReply& reply = server.replies.front();
    const auto found = server.documents.find(reply.uri);
    if (found == server.documents.end() || found->second.generation != reply.generation ||
        found->second.outOfStep || found->second.kind == DocumentKind::none) {
      // The text changed under the answer: the editor asks again.
      fail(server, reply.id, rpc::contentModified, "the document changed");
      server.replies.pop_front();
      continue;
    }
    try {
      // False means that items are left: the reply stays at the front and the next round or the
      // next call carries it on.
      if (continueReply(reply, found->second, server.settings.analysis, itemsOfAStep)) {
        server.outgoing.push_back(takeReply(reply));
        server.replies.pop_front();
      }
    } catch (const std::bad_alloc&) {
      fail(server, reply.id, rpc::requestFailed, "the server ran out of memory");
      // Removed after the failure, or the same answer would be tried again in the next round.
      server.replies.pop_front();
    }
    // The clock is read after a step, not before it, so a call whose time is already up still
    // moves an answer forward.
    if (Clock::now() >= until) break;
  }
  return !server.replies.empty();
}
