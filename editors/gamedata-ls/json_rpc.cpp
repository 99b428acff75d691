#include "editors/gamedata-ls/json_rpc.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::string dumped(const json& value) {
  // Texts of a document may hold bytes that are not UTF-8: they are written as U+FFFD.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The values of a message as they are read, built into one JSON value. A string is moved out of
// the reader's own buffer into the value, so that the text of a document is not copied once more.
class MessageBuilder {
 public:
  explicit MessageBuilder(json& root) : root_(root) {}
  bool null() { return add(json(nullptr)); }
  bool boolean(bool value) { return add(json(value)); }
  bool number_integer(json::number_integer_t value) { return add(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return add(json(value)); }
  bool string(json::string_t& value) { return add(json(std::move(value))); }
  bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Puts value where the reading stands: the root, the next item of an array, or the member of
  // the last key. Gives the value's place.
  json* place(json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    json& member = container[key_];
    member = std::move(value);
    return &member;
  }
  bool add(json&& value) {
    place(std::move(value));
    return true;
  }
  bool open(json&& container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  json& root_;
  std::vector<json*> open_;
  json::string_t key_;
};

}  // namespace

bool parseMessage(const std::string& body, Message& message) {
  json value;
  MessageBuilder builder(value);
  if (!json::sax_parse(body, &builder)) return false;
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
