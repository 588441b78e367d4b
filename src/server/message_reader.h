// The base protocol's framing on the way in: header lines up to an empty line, of which
// Content-Length counts the bytes of the JSON body that follows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// Fetches at most `size` bytes into `data`: the number fetched, 0 at the end of the input, or -1.
using ReadBytes = std::function<ssize_t(char* data, std::size_t size)>;

// The largest body read; a longer one is passed over unread, so that no Content-Length makes
// the server ask for more storage than the document it could hold.
inline constexpr std::size_t kLargestMessage = std::size_t{1} << 30;

struct MessageReader {
  ReadBytes read_bytes;
  std::string buffer;      // bytes fetched and not yet taken
  std::size_t begin = 0;   // the first byte of `buffer` not yet taken
  bool at_end = false;     // the input has ended or failed
  int error = 0;           // the errno of a failed read; 0 when the input simply ended
  bool lost_step = false;  // the last header was malformed: the next one is sought first
};

enum class ReadOutcome {
  message,     // `body` holds the next message's body
  end,         // the input ended between messages
  cut_short,   // the input ended inside a message
  bad_header,  // a malformed header; the reader seeks the next one
  too_large,   // a body longer than kLargestMessage, passed over
  failed,      // the input could not be read
};

// Reads the next message into `body`. For every outcome but `message` and `end`, `problem` tells
// what was wrong, for the log.
ReadOutcome read_message(MessageReader& reader, std::string& body, std::string& problem);
