// Tests of the message framing on the way in: whole messages whatever pieces the bytes come in,
// and a clear outcome for every way a header or a body can go wrong.
#include "server/message_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A reader of `bytes`, handed out `piece` bytes at a time, failing at the end when told so.
MessageReader reader_of(std::shared_ptr<std::string> bytes, std::size_t piece, bool fail = false) {
  MessageReader reader;
  // The position is shared because the lambda cannot change what it captures by value, and because
  // a copy of the reader must go on from the same place. Capturing the shared bytes keeps them
  // alive as long as the callable.
  auto at = std::make_shared<std::size_t>(0);
  reader.read_bytes = [bytes, at, piece, fail](char* data, std::size_t size) -> ssize_t {
    // Follows the convention of read(): 0 is the end of the input, and -1 with errno set is a
    // failure. The failure comes after all the bytes have been handed out.
    if (*at == bytes->size()) {
      if (!fail) return 0;
      errno = EIO;
      return -1;
    }
    // Limited by the caller's buffer, the piece size and what is left. The 22 bytes of frame("1")
    // in pieces of 5 arrive as 5, 5, 5, 5 and 2 when the buffer has room.
    std::size_t count = std::min({size, piece, bytes->size() - *at});
    std::memcpy(data, bytes->data() + *at, count);
    *at += count;
    return static_cast<ssize_t>(count);
  };
  return reader;
}

// The length counts the bytes of the body alone: "[]" becomes "Content-Length: 2", an empty line,
// then the two bytes.
std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each outcome until the end, with the body for a message.
std::vector<std::string> read_all(MessageReader reader) {
  std::vector<std::string> seen;
  // The bound turns a reader that never reports an end into a failed test instead of a hang.
  for (int guard = 0; guard < 100; ++guard) {
    std::string body;
    std::string problem;
    ReadOutcome outcome = read_message(reader, body, problem);
    // A bad header or an oversized message is recorded and reading goes on, which lets a test see
    // whether the next message is found. The end, a cut body or header and a failed read each
    // finish the list.
    switch (outcome) {
      case ReadOutcome::message:
        seen.push_back(body);
        continue;
      case ReadOutcome::end:
        return seen;
      case ReadOutcome::bad_header:
        seen.push_back("bad header: " + problem);
        continue;
      case ReadOutcome::too_large:
        seen.push_back("too large");
        continue;
      case ReadOutcome::cut_short:
        seen.push_back("cut short: " + problem);
        return seen;
      case ReadOutcome::failed:
        seen.push_back("failed: " + problem);
        return seen;
    }
  }
  ADD_FAILURE() << "the reader does not end";
  return seen;
}

TEST(MessageReader, ReadsEachMessageWhateverPiecesItComesIn) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> seen;
  } cases[] = {
      {"two messages", frame("{\"a\":1}") + frame("[]"), {"{\"a\":1}", "[]"}},
      {"another header field",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
       "Content-Length: 2\r\n\r\n{}",
       {"{}"}},
      {"the field's name in any case, blanks around the value",
       "content-length:   2  \r\n\r\n{}",
       {"{}"}},
      {"lone line feeds", "Content-Length: 2\n\n{}", {"{}"}},
      {"blank lines between messages", "\r\n" + frame("1") + "\r\n\r\n" + frame("2"), {"1", "2"}},
      {"an empty body", "Content-Length: 0\r\n\r\n", {""}},
      {"a body holding a header's text",
       frame("Content-Length: 9\r\n\r\n"),
       {"Content-Length: 9\r\n\r\n"}},
      {"nothing at all", "", {}},
  };
  for (const Case& c : cases) {
    // Single bytes split the header fields, the line ends and the bodies. The largest piece offers
    // the whole input at once, so what follows the first message has to be kept for the next call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(read_all(reader_of(std::make_shared<std::string>(c.bytes), piece)), c.seen);
    }
  }
}

TEST(MessageReader, TellsWhatIsWrongAndFindsTheNextMessage) {
  // Most cases put a good frame behind the damage, and its body must come out as the last entry.
  // In "two lengths" the bad message's own body, 8, must not turn up as a message, and neither
  // length may be believed: taking 3 bytes would eat into the next frame.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> seen;
  } cases[] = {
      {"no Content-Length",
       "Content-Type: x\r\n\r\n{}" + frame("1"),
       {"bad header: a header without Content-Length", "1"}},
      {"a length that is no number",
       "Content-Length: ten\r\n\r\n" + frame("2"),
       {"bad header: a Content-Length that is not a number of bytes", "2"}},
      {"a negative length",
       "Content-Length: -5\r\n\r\n" + frame("3"),
       {"bad header: a Content-Length that is not a number of bytes", "3"}},
      {"a line without a colon",
       "Hello\r\nContent-Length: 1\r\n\r\n4" + frame("5"),
       {"bad header: a header line without a colon", "5"}},
      {"garbage, then a message",
       "{\"not\":\"framed\"}\r\n\r\n" + frame("6"),
       {"bad header: a header without Content-Length", "6"}},
      {"a length larger than what follows",
       "Content-Length: 50\r\n\r\n{\"id\":1}",
       {"cut short: the input ended inside a message (8 of its 50 bytes came)"}},
      {"the input ends inside a header",
       "Content-Len",
       {"cut short: the input ended inside a header"}},
      {"a length past what is read, passed over",
       "Content-Length: 99999999999\r\n\r\n{}",
       {"cut short: the input ended inside a message"}},
      {"two lengths",
       "Content-Length: 3\r\nContent-Length: 1\r\n\r\n8" + frame("9"),
       {"bad header: two Content-Length fields", "9"}},
      {"a length beyond any number",
       "Content-Length: 999999999999999999999999\r\n\r\n" + frame("7"),
       {"bad header: a Content-Length that is not a number of bytes", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_all(reader_of(std::make_shared<std::string>(c.bytes), 5)), c.seen);
  }
}

// The body is made up as it is read, so that the test holds none of it.
TEST(MessageReader, PassesOverAMessageLargerThanItReads) {
  // Ten bytes over the limit, so the size is refused while the exact end of the body still
  // matters.
  const std::string head = "Content-Length: " + std::to_string(kLargestMessage + 10) + "\r\n\r\n";
  const std::string tail = frame("8");
  const std::size_t total = head.size() + kLargestMessage + 10 + tail.size();
  MessageReader reader;
  auto at = std::make_shared<std::size_t>(0);
  reader.read_bytes = [=](char* data, std::size_t size) -> ssize_t {
    std::size_t count = std::min(size, total - *at);
    // Fills the piece with body blanks first; the two loops then write over whatever part of it
    // falls in the header or in the following frame.
    std::memset(data, ' ', count);
    const std::size_t from_tail = total - tail.size();
    // Covers the overlap of this piece with the header and does nothing once the position is past
    // it.
    for (std::size_t here = *at; here < std::min(*at + count, head.size()); ++here) {
      data[here - *at] = head[here];
    }
    // The tail is the last 22 bytes of the stream. A piece may begin before it, so the loop starts
    // at the later of the two positions. At the very end count is 0, which tells the reader that
    // the input is over.
    for (std::size_t here = std::max(*at, from_tail); here < *at + count; ++here) {
      data[here - *at] = tail[here - from_tail];
    }
    *at += count;
    return static_cast<ssize_t>(count);
  };
  // The exact list also rules out a bad header between the two, as would come from stopping short
  // of the body's end.
  EXPECT_EQ(read_all(std::move(reader)), (std::vector<std::string>{"too large", "8"}));
}

TEST(MessageReader, AHeaderThatNeverEndsIsRefused) {
  // Has a colon but no line end, and its 100010 bytes exceed the 65536 allowed.
  auto bytes = std::make_shared<std::string>("X-Filler: " + std::string(100000, 'x'));
  std::vector<std::string> seen = read_all(reader_of(bytes, 4096));
  ASSERT_FALSE(seen.empty());
  // Just the first outcome is fixed; what the reader makes of the remaining filler is left open.
  EXPECT_EQ(seen[0], "bad header: a header longer than 64 KiB");
}

TEST(MessageReader, AFailedReadIsNoEnd) {
  // Both frames together are 44 bytes and fit one piece of 64, so the error can come after the
  // complete message has arrived. That message must still be delivered, and the broken one must be
  // reported as failed, not as cut short.
  auto bytes = std::make_shared<std::string>(frame("1") + "Content-Length: 5\r\n\r\n{");
  std::vector<std::string> seen = read_all(reader_of(bytes, 64, true));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "1");
  EXPECT_EQ(seen[1], std::string("failed: the input could not be read: ") + std::strerror(EIO) +
                         " (1 of its 5 bytes came)");
}

}  // namespace
