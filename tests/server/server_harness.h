// A session of the language server driven in the test's own thread: requests and notifications
// go straight to handle_message, and what the server sends is parsed back out of its frames.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/session.h"

// The frames in `bytes`, each body parsed; a test fails on a frame that is not well formed.
std::vector<nlohmann::json> parse_frames(const std::string& bytes);

struct TestSession {
  Outbox outbox;
  ServerLog log;
  Session session{outbox, log, {}};
  std::string written;  // every byte the server has sent
  int next_id = 1;

  TestSession();
  // Everything sent since the last call, as messages.
  std::vector<nlohmann::json> take_sent();
  // Sends a request and returns the response to it (null, with a test failure, when none came).
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notify(const std::string& method, const nlohmann::json& params);
  // initialize (offering `encodings` when not empty) and initialized.
  void initialize(const std::vector<std::string>& encodings = {});
  void open(const std::string& uri, const std::string& text);
  // The result of a request at `line`:`character` of `uri`.
  nlohmann::json at(const std::string& method, const std::string& uri, int line, int character,
                    nlohmann::json extra = nlohmann::json::object());
};

// A Range of the protocol, for comparisons.
nlohmann::json range(int start_line, int start_character, int end_line, int end_character);

// The items of a pulled textDocument/diagnostic of `uri`.
nlohmann::json pulled_diagnostics(TestSession& client, const std::string& uri);

// Diagnostics as --check prints them after the file's name, "LINE:COLUMN: SEVERITY: TEXT [CODE]",
// their positions counted from 1; the tests' files hold ASCII only, so UTF-16 units are bytes.
std::vector<std::string> diagnostic_lines(const nlohmann::json& items);
