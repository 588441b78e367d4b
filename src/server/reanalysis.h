// The analysis of a document again after an edit, reading only the lines the edit can have
// changed and splicing their records into the model of the text before it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/document_model.h"
#include "server/positions.h"

// The model of `text`, whose lines are `lines`, made from `stale`: the lines from the first one
// the edits touched to the first line feed behind them are read again (further back and on while
// a suppression waits for its statement line), and the records of all other lines are kept. The
// stale model is changed in place when nothing else holds it, and taken from `stale` either way;
// null, with `stale` left as it was, when `stop` said so. A text with a Ctrl-Z byte, which ends
// the data wherever it stands, is analysed whole. Throws std::bad_alloc; a stale model that was
// being changed is then gone, and the next analysis reads the whole text.
std::shared_ptr<DocumentModel> reanalyse_document(StaleModel& stale, std::string_view text,
                                                  const LineIndex& lines, const std::string& path,
                                                  const StopAnalysis& stop);
