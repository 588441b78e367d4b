// Reading a project file for a check, tags or references run: through the report's own line
// reader and statement analysis, with a statement log attached, and the places of its names
// kept as an editor counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/statement_classifier.h"
#include "checks/checked_file.h"
#include "platform/descriptor_io_all.h"
#include "reading/line_reader.h"

// The system call that fetches a file's bytes: read_descriptor when null; tests pass one that
// fails.
using FileRead = DescriptorRead;

// Why a file was not read: kCannotOpen or kCannotRead, and the system's reason.
struct ReadFailure {
  const char* problem = nullptr;
  std::string reason;
};

// Opens the file `name` as a project file is opened (upper-cased first, then as written,
// inside `folder` when one is given) and reads it into `file`. With `every_name`, the log hears
// of every name the symbol table records. False, with `failure` filled in, when it cannot be
// opened or read, or when `most_bytes` is not negative and the file holds more (kTooLarge,
// nothing read).
bool read_checked_file(const std::string& name, const std::string& folder, bool every_name,
                       FileRead read_bytes, CheckedFile& file, ReadFailure& failure,
                       std::int64_t most_bytes = -1);

// Reads what the open descriptor `fd` holds (standard input) into `file` as read_checked_file
// reads a file, with `name` as its path; the descriptor stays open. False, with `failure`
// filled in, when it cannot be read.
bool read_checked_descriptor(int fd, const std::string& name, bool every_name, FileRead read_bytes,
                             CheckedFile& file, ReadFailure& failure);

// Hears of each piece once the analysis has been through it, with the index of the first event
// it gave: what the language server places beyond the log.
using PieceListener = std::function<void(const LinePiece& piece, std::size_t first_event)>;

// Reads every line `reader` delivers through `analysis`, whose log is file.log, as a project file
// is read for a check: the columns, the written names, the suppressions and the byte-order mark
// noted in `file`. False on a read error. Without `at_file_start` the bytes are lines from within
// a file, whose first line is never taken for a byte-order mark.
bool analyse_checked_lines(LineReader& reader, Analysis& analysis, CheckedFile& file,
                           const PieceListener& listener = {}, bool at_file_start = true);
