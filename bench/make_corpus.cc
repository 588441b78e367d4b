// Writes a deterministic benchmark corpus: the same kind and line count always give the same
// bytes, on any machine.
//
//   make_corpus KIND LINES OUTPUT
//
// KIND is one of typical, report, listing, scripts, ascending, shuffled, distinct, dense, long,
// repeat, colliding, random, suppressions, remarks, long-crafted, long-random, or program, for
// which OUTPUT is a folder that gets a program of kProgramFiles files.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colliding_names.h"

namespace {

// xorshift64*: a generator whose sequence is fixed by its definition, unlike the standard
// library's distributions.
struct Random {
  std::uint64_t state;
};

std::uint64_t next(Random& random) {
  random.state ^= random.state >> 12;
  random.state ^= random.state << 25;
  random.state ^= random.state >> 27;
  return random.state * 2685821657736338717ULL;
}

std::uint64_t below(Random& random, std::uint64_t bound) { return next(random) % bound; }

std::string number(const char* format, std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// About 20,000 distinct names in all: labels, procedures, files, variables and parameters.
std::string typical_line(Random& random) {
  std::uint64_t n = below(random, 5000);
  switch (below(random, 16)) {
    case 0:
      return "LABEL L" + number("%04" PRIu64, n);
    case 1:
      return "   JUMP L" + number("%04" PRIu64, n);
    case 2:
      return "PROCEDURE P" + number("%04" PRIu64, n);
    case 3:
      return "   CALL P" + number("%04" PRIu64, n) + " $ARG" + number("%" PRIu64, n % 50);
    case 4:
      return "   EXECUTE F" + number("%04" PRIu64, n) + ".PRJ %1 %2";
    case 5:
      return "   TRANSFER F" + number("%04" PRIu64, n) + ".PRJ";
    case 6:
      return "   COMMAND COPY D" + number("%" PRIu64, n % 300) + ".DAT A:\\ /V";
    case 7:
      return "   MESSAGE Now working on $V" + number("%04" PRIu64, n);
    case 8:
      return "   ASK Which file? $V" + number("%04" PRIu64, n);
    case 9:
      return "' a comment that mentions CALL X and $Y";
    case 10:
      return "   IF $V" + number("%04" PRIu64, n) + " = %3 JUMP L" + number("%04" PRIu64, n);
    case 11:
      return "   MENU 1 Start 2 Stop 3 Quit";
    default:
      return "   $V" + number("%04" PRIu64, n) + " = $V" + number("%04" PRIu64, (n * 7) % 5000) +
             " + %" + number("%" PRIu64, n % 10) + " + $TOTAL";
  }
}

// Report-heavy: most lines assign and read several of about 80,000 variables and name one or
// two parameters, so the report, which lists every occurrence twice, is larger than the input.
// Names are drawn from a small pool more often than from the large one, as real scripts reuse
// their common variables.
std::string report_variable(Random& random) {
  std::uint64_t n = below(random, 4) == 0 ? below(random, 80000) : below(random, 2000);
  std::string name = "$";
  name += static_cast<char>('A' + n % 26);
  return name + number("%" PRIu64, n);
}

std::string report_line(Random& random) {
  switch (below(random, 8)) {
    case 0:
      return "   CALL P" + number("%03" PRIu64, below(random, 500)) + " " +
             report_variable(random) + " %" + number("%" PRIu64, below(random, 10));
    case 1:
      return "LABEL L" + number("%04" PRIu64, below(random, 2000));
    default:
      return "   " + report_variable(random) + " = " + report_variable(random) + " + " +
             report_variable(random) + " * %" + number("%" PRIu64, below(random, 10)) + " - %" +
             static_cast<char>('A' + below(random, 26));
  }
}

// Listing-heavy: every line names two of about 3,000,000 variables, each met about once, so the
// report, an entry line for every name in two listings, is about ten times the input.
std::string listing_line(Random& random) {
  return "$V" + number("%" PRIu64, below(random, 1500000)) + " $W" +
         number("%" PRIu64, below(random, 1500000));
}

// Script-like text of a second kind: words of 5 to 24 bytes, most of them longer than the 8
// bytes a key holds, drawn with a skew toward the first of each pool (a script uses its few
// common names most), inside procedures of a few dozen lines with indented bodies.
std::string script_word(std::uint64_t n) {
  static const char* const kParts[] = {"ACCT", "BAL",  "CUST", "DATE", "FILE", "INV",  "LOAD",
                                       "MENU", "NEXT", "ORD",  "PRT",  "REC",  "SAVE", "TOT",
                                       "UPD",  "VAL",  "ITEM", "LIST", "SORT", "KEY"};
  std::string word = kParts[n % 20];
  for (n /= 20; n > 0; n /= 20) {
    word += '_';
    word += kParts[n % 20];
  }
  return word;
}

std::uint64_t skewed(Random& random, std::uint64_t pool) {
  return below(random, below(random, pool) + 1);
}

std::string script_line(Random& random) {
  std::string var = "$";
  var += script_word(skewed(random, 30000));
  switch (below(random, 20)) {
    case 0:
      return "PROCEDURE " + script_word(skewed(random, 8000) + 400);
    case 1:
      return "LABEL " + script_word(skewed(random, 6000) + 8400) + "_AT";
    case 2:
    case 3:
      return "\tCALL " + script_word(skewed(random, 8000) + 400) + " " + var + " $" +
             script_word(skewed(random, 30000));
    case 4:
      return "\tIF " + var + " = %" + number("%" PRIu64, below(random, 10)) + " JUMP " +
             script_word(skewed(random, 6000) + 8400) + "_AT";
    case 5:
      return "\tEXECUTE " + script_word(skewed(random, 1500) + 20) + ".PRJ %1 " + var;
    case 6:
      return "\tMESSAGE Processing " + var + " of $TOTAL_COUNT";
    case 7:
      return "\tASK Enter the " + script_word(skewed(random, 3000)) + " " + var;
    case 8:
      return "' " + script_word(below(random, 100000)) + " is checked before it is saved";
    case 9:
      return "";
    case 10:
      return "\tCOMMAND COPY " + script_word(skewed(random, 200) + 20) + ".DAT B:\\ /V";
    default:
      return "\t" + var + " = $" + script_word(skewed(random, 30000)) + " + %" +
             number("%" PRIu64, below(random, 10));
  }
}

// Every name declared and used in ascending order: five lines for each of lines / 5 names.
std::vector<std::string> ascending_lines(std::uint64_t lines) {
  std::vector<std::string> result;
  for (std::uint64_t i = 0; result.size() < lines; ++i) {
    std::string id = number("%06" PRIu64, i);
    for (std::string line : {"LABEL L" + id, "PROCEDURE P" + id, "   CALL P" + id, "   JUMP L" + id,
                             "   $V" + id + " = %1"}) {
      if (result.size() < lines) result.push_back(line);
    }
  }
  return result;
}

// LINES distinct names, each used twice: the first half of the lines names them in a random
// order, two to a line, the second half again in another; names of 9 bytes, one past the key.
std::vector<std::string> distinct_lines(std::uint64_t lines, Random& random) {
  std::vector<std::uint64_t> ids(lines - lines % 2);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = i;
  std::vector<std::string> result;
  for (int half = 0; half < 2; ++half) {
    for (std::size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[below(random, i)]);
    for (std::size_t i = 0; i + 1 < ids.size(); i += 2) {
      result.push_back("   $N" + number("%07" PRIu64, ids[i]) + " = $N" +
                       number("%07" PRIu64, ids[i + 1]));
    }
  }
  return result;
}

std::string dense_line(Random& random) {
  std::string line;
  if (below(random, 2) == 0) {
    while (line.size() < 200) line += "CALL C" + number("%" PRIu64, below(random, 500)) + " ";
    line += "$R" + number("%" PRIu64, below(random, 100)) + " %1";
  } else {
    while (line.size() < 210) {
      line += "$W" + number("%" PRIu64, below(random, 2000)) + " %" +
              number("%" PRIu64, below(random, 10)) + " ";
    }
  }
  return line;
}

// A few distinct names over and over, for the memory bound of a huge file read with /NL.
std::string repeat_line(Random& random) {
  return "   CALL P" + number("%" PRIu64, below(random, 8)) + " $A" +
         number("%" PRIu64, below(random, 8)) + " %1";
}

std::string long_line(Random& random) {
  std::string line = "MESSAGE";
  std::uint64_t length = 300 + below(random, 700);
  while (line.size() < length) line += " WORD" + number("%" PRIu64, below(random, 100000));
  return line + " $END %9";
}

// Every other line a file-wide suppression, and between them a statement line, for the check's
// cost per suppression: each silences the note of the procedure behind it, which nothing calls.
// `remarks` writes plain remarks of the same length in their place.
std::string suppression_line(std::uint64_t i, bool directive) {
  std::string remark = directive ? "' tessavor disable-file=TSV302 kept for the host"
                                 : "' a plain remark, which names no code, for hosts";
  return remark + "\nPROCEDURE P" + number("%06" PRIu64, i);
}

// A program of many files for the program model: F0000.PRJ to F0999.PRJ of typical lines, LINES
// in all, the generator running on from file to file, so each file differs. The typical lines
// EXECUTE and TRANSFER F0000.PRJ to F4999.PRJ and CALL P0000 to P4999: a fifth of the targets
// are files of the program, and each procedure is declared in about a fifth of the files.
constexpr std::uint64_t kProgramFiles = 1000;

int write_program(std::uint64_t lines, const std::string& folder, Random& random) {
  for (std::uint64_t f = 0; f < kProgramFiles; ++f) {
    std::string path = folder + "/F" + number("%04" PRIu64, f) + ".PRJ";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    for (std::uint64_t i = 0; i < lines / kProgramFiles; ++i) {
      std::fprintf(out, "%s\n", typical_line(random).c_str());
    }
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}

int usage() {
  std::fputs(
      "usage: make_corpus typical|report|listing|scripts|ascending|shuffled|distinct|dense|long|"
      "repeat|colliding|random|suppressions|remarks|long-crafted|long-random|program LINES "
      "OUTPUT\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  std::string kind = argv[1];
  std::uint64_t lines = std::strtoull(argv[2], nullptr, 10);
  Random random{0x9E3779B97F4A7C15ULL};
  if (kind == "program") return write_program(lines, argv[3], random);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  if (kind == "ascending" || kind == "shuffled") {
    std::vector<std::string> all = ascending_lines(lines);
    if (kind == "shuffled") {
      for (std::size_t i = all.size(); i > 1; --i) std::swap(all[i - 1], all[below(random, i)]);
    }
    for (const std::string& line : all) std::fprintf(out, "%s\n", line.c_str());
  } else if (kind == "distinct") {
    for (const std::string& line : distinct_lines(lines, random)) {
      std::fprintf(out, "%s\n", line.c_str());
    }
  } else if (kind == "colliding" || kind == "random") {
    // LINES / 2 procedures, each declared and called.
    std::vector<std::string> names = procedure_names(lines / 2, kind == "colliding");
    for (const std::string& line : procedure_lines(names)) std::fprintf(out, "%s\n", line.c_str());
  } else if (kind == "long-crafted" || kind == "long-random") {
    // LINES / 2 procedures of 136 bytes, at most 2^15 of them crafted, each declared and called.
    std::vector<std::string> names = long_names(lines / 2, kind == "long-crafted");
    for (const std::string& line : procedure_lines(names)) std::fprintf(out, "%s\n", line.c_str());
  } else if (kind == "typical" || kind == "report" || kind == "listing" || kind == "scripts" ||
             kind == "dense" || kind == "long" || kind == "repeat") {
    auto make = kind == "typical"   ? typical_line
                : kind == "report"  ? report_line
                : kind == "listing" ? listing_line
                : kind == "scripts" ? script_line
                : kind == "dense"   ? dense_line
                : kind == "long"    ? long_line
                                    : repeat_line;
    for (std::uint64_t i = 0; i < lines; ++i) std::fprintf(out, "%s\n", make(random).c_str());
  } else if (kind == "suppressions" || kind == "remarks") {
    for (std::uint64_t i = 0; i < lines / 2; ++i) {
      std::fprintf(out, "%s\n", suppression_line(i, kind == "suppressions").c_str());
    }
  } else {
    std::fclose(out);
    return usage();
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
