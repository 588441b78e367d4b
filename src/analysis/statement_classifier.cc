// Statement classifier.
#include "analysis/statement_classifier.h"

void classify_line(Analysis& /*analysis*/, char* /*line*/, std::int64_t /*line_number*/) {}
