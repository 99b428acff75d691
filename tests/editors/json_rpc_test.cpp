#include "editors/gamedata-ls/json_rpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A message's params are the JSON value the body holds, whatever its shape: the reader builds
// them itself from the parser's events, so each shape is compared with the library's own reading.
TEST(JsonRpc, ParamsAreTheBodysValue) {
  const std::vector<std::string> params = {
      R"({})",
      R"([])",
      R"({"text":"line 1\r\nline 2\u00e9\ud83d\ude00","version":7})",
      R"({"a":[1,[2,[3,{"b":[]}]],{"c":{"d":null}}],"e":true,"f":false})",
      R"({"k":1,"k":2})",
      R"({"n":-12,"u":18446744073709551615,"x":1.5e300,"y":-0.0})",
      R"([[[[[[[[[[["deep"]]]]]]]]]]])",
      R"({"contentChanges":[{"text":""},{"text":"a"},{"range":{"start":{"line":0}},"text":"b"}]})",
      R"(null)",
  };
  for (const std::string& value : params) {
    const std::string body = R"({"jsonrpc":"2.0","id":3,"method":"m","params":)" + value + "}";
    Message message;
    ASSERT_TRUE(parseMessage(body, message)) << value;
    EXPECT_EQ(message.params, json::parse(value)) << value;
    EXPECT_EQ(message.id, 3) << value;
    EXPECT_EQ(message.method, "m") << value;
  }
}

// What the library does not take as JSON is a parse error, and what is JSON but no message an
// invalid message.
TEST(JsonRpc, BodiesThatAreNoMessages) {
  const std::vector<std::string> invalidJson = {"",
                                                "{",
                                                R"({"a":})",
                                                R"({"a":1,})",
                                                "[1 2]",
                                                "{\"a\":\"\xFF\"}",
                                                R"({"a":"\ud800"})",
                                                R"({} {})",
                                                "nul"};
  for (const std::string& body : invalidJson) {
    Message message;
    EXPECT_FALSE(parseMessage(body, message)) << body;
  }
  const std::vector<std::string> noMessages = {"[]", "1", R"({"id":1,"method":"m"})",
                                               R"({"jsonrpc":"2.0","id":[1],"method":"m"})"};
  for (const std::string& body : noMessages) {
    Message message;
    ASSERT_TRUE(parseMessage(body, message)) << body;
    EXPECT_EQ(message.kind, MessageKind::invalid) << body;
  }
}

}  // namespace
