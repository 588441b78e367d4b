// The two threads and what they share. The reading thread parses each message, answers a
// message that is no JSON with ParseError itself, takes note of cancellations and of changes
// on their way, and queues the rest. When the session ends while it waits for input, it is
// left to the end of the process: the state it shares is kept alive for it. Storage that runs
// out costs the message or the step it happened in; only a reading thread that can read no
// further ends the session early.
#include "server/server_loop.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/exit_status.h"
#include "server/message_body.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/session.h"
#include "server/storage_reserve.h"
#include "threads/thread_start.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
  ServerIo io;
  Outbox outbox;
  ServerLog log;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<json> messages;
  bool ended = false;  // the input has ended: no message will come
  bool reader_done = false;
  bool reader_failed = false;          // storage ran out while a message was read
  std::multiset<std::string> pending;  // ids of the requests queued or being answered, as JSON
  std::set<std::string> cancelled;     // of them, those the client cancelled
  std::unordered_map<std::string, std::uint64_t> changes;  // of each URI, come and applied
  std::unordered_map<std::string, std::uint64_t> applied;
};

// The id of a request whose cancellation is worth keeping, as JSON text; empty for any other
// message.
std::string request_id(const json& message) {
  auto id = message.find("id");
  if (id == message.end() || !message.contains("method")) return {};
  if (!id->is_number_integer() && !id->is_string()) return {};  // refused, never pending
  return id->dump();
}

// The URI a document notification is about, or empty when it is none of them.
std::string changed_document(const json& message) {
  auto method = message.find("method");
  if (method == message.end() || !method->is_string() || message.contains("id")) return {};
  const std::string& name = method->get_ref<const std::string&>();
  if (name != "textDocument/didChange" && name != "textDocument/didOpen" &&
      name != "textDocument/didClose") {
    return {};
  }
  auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return {};
  auto document = params->find("textDocument");
  if (document == params->end() || !document->is_object()) return {};
  auto uri = document->find("uri");
  return uri != document->end() && uri->is_string() ? uri->get<std::string>() : std::string();
}

// The id a $/cancelRequest names, as JSON text, or empty when the message is no cancellation.
std::string cancelled_id(const json& message) {
  auto method = message.find("method");
  if (method == message.end() || !is_text(*method, "$/cancelRequest") || message.contains("id"))
    return {};
  auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return {};
  auto id = params->find("id");
  if (id == params->end() || (!id->is_string() && !id->is_number_integer())) return {};
  return id->dump();
}

void queue_message(Shared& shared, const std::string& body) {
  ParsedBody parsed = parse_body(body);
  if (!parsed.problem.empty()) {
    log_line(shared.log, parsed.problem);
    send_message(shared.outbox,
                 {{"jsonrpc", "2.0"},
                  {"id", nullptr},
                  {"error", {{"code", error_code::kParseError}, {"message", parsed.problem}}}});
    return;
  }
  json& message = parsed.message;
  std::lock_guard lock(shared.mutex);
  // A change is counted, and a request kept pending, only once it is queued, lest one that
  // never comes be waited for.
  std::uint64_t* changes = nullptr;
  std::multiset<std::string>::iterator pending;
  bool is_pending = false;
  if (message.is_object()) {
    if (std::string id = cancelled_id(message); !id.empty()) {
      // One that is answered already, or never came, is forgotten at once.
      if (shared.pending.count(id) != 0) shared.cancelled.insert(id);
      return;
    }
    if (std::string uri = changed_document(message); !uri.empty()) changes = &shared.changes[uri];
    if (std::string id = request_id(message); !id.empty()) {
      pending = shared.pending.insert(std::move(id));
      is_pending = true;
    }
  }
  try {
    shared.messages.push_back(std::move(message));
  } catch (const std::bad_alloc&) {
    if (is_pending) shared.pending.erase(pending);
    throw;
  }
  if (changes != nullptr) ++*changes;
  shared.arrived.notify_one();
}

void take_message(Shared& shared, const std::string& body) {
  try {
    queue_message(shared, body);
  } catch (const std::bad_alloc&) {
    // The message is lost, and with it the id its response would have named.
    log_problem(shared.log, "a message was dropped", kOutOfMemoryMessage);
    answer_out_of_memory(shared.outbox, shared.log, nullptr);
  }
}

void read_until_the_end(const std::shared_ptr<Shared>& shared) {
  MessageReader reader;
  reader.read_bytes = shared->io.read;
  std::string body;
  std::string problem;
  for (bool more = true; more;) {
    switch (read_message(reader, body, problem)) {
      case ReadOutcome::message:
        take_message(*shared, body);
        break;
      case ReadOutcome::bad_header:
      case ReadOutcome::too_large:
        log_line(shared->log, problem);
        break;
      case ReadOutcome::cut_short:
      case ReadOutcome::failed:
        log_line(shared->log, problem);
        more = false;
        break;
      case ReadOutcome::end:
        more = false;
        break;
    }
  }
}

void read_messages(const std::shared_ptr<Shared>& shared) {
  bool failed = false;
  try {
    read_until_the_end(shared);
  } catch (const std::bad_alloc&) {
    log_problem(shared->log, "the client's messages can no longer be read", kOutOfMemoryMessage);
    failed = true;
  }
  std::lock_guard lock(shared->mutex);
  shared->ended = true;
  shared->reader_done = true;
  shared->reader_failed = failed;
  shared->arrived.notify_one();
}

// Counts a document notification as applied. Once a closing is applied and nothing of the
// document is on its way, its counts go: a session may open and close URIs without end.
void note_applied(Shared& shared, const std::string& uri, const json& message) {
  std::uint64_t applied = ++shared.applied[uri];
  if (is_text(message.at("method"), "textDocument/didClose") && applied == shared.changes[uri]) {
    shared.applied.erase(uri);
    shared.changes.erase(uri);
  }
}

// Waits for the next message, or until `until`; null when none came or the input has ended.
std::optional<json> next_message(Shared& shared, Clock::time_point until, bool& ended) {
  std::unique_lock lock(shared.mutex);
  auto ready = [&] { return !shared.messages.empty() || shared.ended; };
  if (until == Clock::time_point::max()) {
    shared.arrived.wait(lock, ready);
  } else {
    shared.arrived.wait_until(lock, until, ready);
  }
  if (shared.messages.empty()) {
    ended = shared.ended;
    return std::nullopt;
  }
  // Counted before it is taken: storage that runs out here leaves it queued for the next turn.
  json& first = shared.messages.front();
  if (std::string uri = changed_document(first); !uri.empty()) note_applied(shared, uri, first);
  json message = std::move(first);
  shared.messages.pop_front();
  return message;
}

SessionHooks hooks_of(Shared& shared) {
  SessionHooks hooks;
  hooks.cancelled = [&shared](const std::string& id) {
    std::lock_guard lock(shared.mutex);
    return shared.cancelled.count(id) != 0;
  };
  hooks.superseded = [&shared](const std::string& uri) {
    std::lock_guard lock(shared.mutex);
    auto come = shared.changes.find(uri);
    return come != shared.changes.end() && come->second > shared.applied[uri];
  };
  hooks.message_waiting = [&shared] {
    std::lock_guard lock(shared.mutex);
    return !shared.messages.empty();
  };
  return hooks;
}

void forget_request(Shared& shared, const json& message) {
  std::string id = request_id(message);
  if (id.empty()) return;
  std::lock_guard lock(shared.mutex);
  if (auto it = shared.pending.find(id); it != shared.pending.end()) shared.pending.erase(it);
  if (shared.pending.count(id) == 0) shared.cancelled.erase(id);
}

bool is_request(const json& message) {
  auto id = message.find("id");
  return id != message.end() && (id->is_number_integer() || id->is_string()) &&
         message.contains("method");
}

void handle_in_turn(Session& session, Shared& shared, const json& message) {
  try {
    handle_message(session, message);
  } catch (const std::bad_alloc&) {
    // Nothing has been sent for it: once a request's answer has begun, dispatch answers it.
    session.current_request.clear();
    log_problem(session.log, "a message could not be handled", kOutOfMemoryMessage);
    if (is_request(message)) answer_out_of_memory(session.outbox, session.log, message["id"]);
  }
  forget_request(shared, message);
}

// One turn of the answering thread: the next message, a step of the workspace's indexing, or
// the end of the input; then the diagnostics that are due.
void take_turn(Session& session, Shared& shared, Clock::time_point& next_due, bool& ended) {
  bool indexing = index_work_left(session.workspace);
  Clock::time_point until = indexing ? Clock::now() : next_due;
  if (std::optional<json> message = next_message(shared, until, ended)) {
    handle_in_turn(session, shared, *message);
  } else if (ended) {
    return;
  } else if (indexing) {
    index_workspace_step(session);
  }
  // Also between messages, so that a stream of requests does not hold diagnostics back.
  next_due = publish_due_diagnostics(session, Clock::now());
}

// After a turn: a reserve given back during it, on either thread, is taken again.
void renew_reserve(ServerLog& log) {
  switch (renew_storage_reserve()) {
    case ReserveRenewal::unspent:
      break;
    case ReserveRenewal::renewed:
      log_line(log, "storage ran short; the reserve was spent and is held again");
      break;
    case ReserveRenewal::none_taken:
      log_line(log, "storage ran short; the reserve was spent and no new one can be had");
      break;
  }
}

int answer_messages(Session& session, Shared& shared) {
  Clock::time_point next_due = Clock::time_point::max();
  bool ended = false;
  while (session.stage != Stage::exited && !ended && !shared.outbox.broken) {
    try {
      take_turn(session, shared, next_due, ended);
    } catch (const std::bad_alloc&) {
      log_problem(session.log, "a turn of the server was cut short", kOutOfMemoryMessage);
    }
    renew_reserve(session.log);
  }
  if (shared.outbox.broken) log_line(shared.log, "the client can no longer be written to");
  std::lock_guard lock(shared.mutex);
  if (shared.reader_failed) return kExitFailure;
  return session.stage == Stage::exited                               ? session.exit_status
         : session.stage == Stage::shut_down && !shared.outbox.broken ? kExitSuccess
                                                                      : kExitFailure;
}

}  // namespace

int serve(ServerIo io, const ServerSettings& settings, std::error_code& reader_error) {
  auto shared = std::make_shared<Shared>();
  shared->io = std::move(io);
  shared->outbox.write = shared->io.write;
  shared->log.file = settings.log_file;
  shared->log.file_failed = settings.log_failed;
  Session session{shared->outbox, shared->log, hooks_of(*shared)};
  session.debounce = settings.debounce;
  std::function<void()> read = [shared] { read_messages(shared); };
  OwnedThread reader;
  std::new_handler previous = install_storage_reserve();
  if (!start_thread(reader, std::move(read), &reader_error)) {
    remove_storage_reserve(previous);
    return kReaderCannotStart;
  }
  int status = answer_messages(session, *shared);
  remove_storage_reserve(previous);
  bool reader_done = false;
  {
    std::lock_guard lock(shared->mutex);
    reader_done = shared->reader_done;
  }
  if (reader_done) {
    join_thread(reader);
  } else {
    detach_thread(reader);  // it waits for input that may never come; the process's end takes it
  }
  return status;
}
