// The header lines that every tags file begins with, as Vim and readtags expect them, for the
// tests that compare whole tags files: the usual one, and the one of a file whose names do not
// all sort above the header.
#pragma once

#include <string>

inline const std::string kExpectedTagsHeader =
    "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "!_TAG_PROGRAM_NAME\ttessavor\t//\n"
    "!_TAG_PROGRAM_VERSION\t1.10\t//\n";

inline const std::string kExpectedUnsortedTagsHeader =
    "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
    "!_TAG_FILE_SORTED\t0\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "!_TAG_PROGRAM_NAME\ttessavor\t//\n"
    "!_TAG_PROGRAM_VERSION\t1.10\t//\n";
