#pragma once

// The JSON-RPC 2.0 layer of the protocol: what a message is (request, notification, response),
// the error codes, and the answers written back.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace rpc {
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int internalError = -32603;
constexpr int serverNotInitialized = -32002;
constexpr int requestFailed = -32803;
constexpr int requestCancelled = -32800;
constexpr int contentModified = -32801;
}  // namespace rpc

enum class MessageKind : std::uint8_t { request, notification, response, invalid };

struct Message {
  MessageKind kind = MessageKind::invalid;
  json id;  // null for a notification, or for an invalid message without a usable id
  std::string method;
  json params;
  std::string problem;  // why an invalid message is invalid
};

// Parses a body. Invalid JSON gives false (a parse error); JSON that is no message gives a
// message of kind invalid.
bool parseMessage(const std::string& body, Message& message);

std::string resultMessage(const json& id, json result);
// The start of an answer whose result is written as JSON text behind it; resultMessageEnd closes
// it.
std::string resultMessageStart(const json& id);
inline constexpr char resultMessageEnd = '}';
std::string errorMessage(const json& id, int code, const std::string& text);
std::string notificationMessage(const std::string& method, json params);
