// The in-thread session of the server's tests.
#include "server/server_harness.h"

#include <gtest/gtest.h>

using nlohmann::json;

// Steps from frame to frame by each declared length, so a Content-Length that does not match its
// body shows up as a missing header where the next frame should begin.
std::vector<json> parse_frames(const std::string& bytes) {
  std::vector<json> messages;
  std::size_t at = 0;
  const std::string prefix = "Content-Length: ";
  while (at < bytes.size()) {
    // Without a header there is no length to find the next frame by, so parsing stops; the
    // messages read before it are still returned.
    if (bytes.compare(at, prefix.size(), prefix) != 0) {
      ADD_FAILURE() << "no header at " << at << ": " << bytes.substr(at, 40);
      break;
    }
    std::size_t end = bytes.find("\r\n\r\n", at);
    // For "Content-Length: 7" at offset 0 the prefix takes 16 bytes and end is 17, so the digits
    // are the one byte at 16, the body is bytes 21 to 27 and the next frame starts at 28.
    std::size_t length = std::stoul(bytes.substr(at + prefix.size(), end - at - prefix.size()));
    messages.push_back(json::parse(bytes.substr(end + 4, length)));
    at = end + 4 + length;
  }
  return messages;
}

TestSession::TestSession() {
  // The callback holds a pointer to this object, so a TestSession has to stay where it was
  // constructed.
  outbox.write = [this](std::string_view bytes) {
    written.append(bytes);
    return true;
  };
  // With no pause to wait out, a test can publish the diagnostics of a change at once, without
  // sleeping.
  session.debounce = std::chrono::milliseconds(0);
}

std::vector<json> TestSession::take_sent() {
  std::vector<json> messages = parse_frames(written);
  written.clear();
  return messages;
}

json TestSession::request(const std::string& method, const json& params) {
  int id = next_id++;
  handle_message(session, {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  json response;
  // This drains everything sent so far and keeps the response only; a test that wants the
  // notifications must call take_sent before its next request.
  for (json& message : take_sent()) {
    // The server numbers its own requests, which may carry the same id; only a message without a
    // method is a response.
    if (message.contains("id") && message["id"] == id && !message.contains("method")) {
      response = std::move(message);
    }
  }
  if (response.is_null()) ADD_FAILURE() << "no response to " << method;
  return response;
}

void TestSession::notify(const std::string& method, const json& params) {
  handle_message(session, {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void TestSession::initialize(const std::vector<std::string>& encodings) {
  json capabilities = json::object();
  if (!encodings.empty()) capabilities["general"]["positionEncodings"] = encodings;
  request("initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
  notify("initialized", json::object());
  // Drops what the server sends on initialized, such as a capability registration.
  take_sent();
}

void TestSession::open(const std::string& uri, const std::string& text) {
  notify("textDocument/didOpen",
         {{"textDocument",
           {{"uri", uri}, {"languageId", "tessavor"}, {"version", 1}, {"text", text}}}});
}

json TestSession::at(const std::string& method, const std::string& uri, int line, int character,
                     json extra) {
  extra["textDocument"] = {{"uri", uri}};
  extra["position"] = {{"line", line}, {"character", character}};
  // An error response has no result, so it comes back as null.
  return request(method, extra)["result"];
}

json range(int start_line, int start_character, int end_line, int end_character) {
  return {{"start", {{"line", start_line}, {"character", start_character}}},
          {"end", {{"line", end_line}, {"character", end_character}}}};
}

nlohmann::json pulled_diagnostics(TestSession& client, const std::string& uri) {
  return client.request("textDocument/diagnostic",
                        {{"textDocument", {{"uri", uri}}}})["result"]["items"];
}

std::vector<std::string> diagnostic_lines(const nlohmann::json& items) {
  std::vector<std::string> lines;
  for (const nlohmann::json& item : items) {
    const nlohmann::json& start = item["range"]["start"];
    lines.push_back(std::to_string(start["line"].get<int>() + 1) + ":" +
                    std::to_string(start["character"].get<int>() + 1) +
                    (item["severity"] == 2 ? ": warning: " : ": note: ") +
                    item["message"].get<std::string>() + " [" + item["code"].get<std::string>() +
                    "]");
  }
  return lines;
}
