#include "editors/gamedata-ls/json_rpc.h"

namespace {

std::string dumped(const json& value) {
  // Texts of a document may hold bytes that are not UTF-8: they are written as U+FFFD.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

bool parseMessage(const std::string& body, Message& message) {
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded()) return false;
  message = Message{};
  if (!value.is_object()) {
    message.problem = "a message is a JSON object";
    return true;
  }
  const auto version = value.find("jsonrpc");
  if (version == value.end() || *version != "2.0") {
    message.problem = "the message has no \"jsonrpc\": \"2.0\"";
  }
  const auto id = value.find("id");
  const bool hasId = id != value.end();
  if (hasId) {
    if (id->is_string() || id->is_number_integer()) {
      message.id = *id;
    } else if (!id->is_null()) {
      message.problem = "the id is neither a number nor a string";
    }
  }
  const auto method = value.find("method");
  if (method != value.end()) {
    if (!method->is_string()) {
      message.problem = "the method is not a string";
    } else {
      message.method = method->get<std::string>();
    }
  } else if (hasId && (value.contains("result") || value.contains("error"))) {
    message.kind = message.problem.empty() ? MessageKind::response : MessageKind::invalid;
    return true;
  } else if (message.problem.empty()) {
    message.problem = "the message has no method";
  }
  const auto params = value.find("params");
  // A null params is taken as none, as some clients send it so.
  if (params != value.end() && !params->is_null()) {
    if (!params->is_object() && !params->is_array()) {
      message.problem = "the params are neither an object nor an array";
    } else {
      message.params = std::move(*params);
    }
  }
  if (!message.problem.empty()) {
    message.kind = MessageKind::invalid;
  } else {
    message.kind = hasId && !id->is_null() ? MessageKind::request : MessageKind::notification;
  }
  return true;
}

std::string resultMessage(const json& id, json result) {
  return dumped(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

std::string resultMessageStart(const json& id) {
  return "{\"id\":" + dumped(id) + ",\"jsonrpc\":\"2.0\",\"result\":";
}

std::string errorMessage(const json& id, int code, const std::string& text) {
  return dumped(
      json{{"jsonrpc", "2.0"}, {"id", id}, {"error", json{{"code", code}, {"message", text}}}});
}

std::string notificationMessage(const std::string& method, json params) {
  return dumped(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}
