// Semantic tokens from the analysis: the statement keywords the classifier acted on, the names
// it recorded and the remarks it passed over, so that the highlighting shows what the program
// reads. A keyword behind guarded text is no token, since the program does not act on it.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "server/session.h"

// The token types, numbered in the order of the legend's names.
enum TokenType {
  kKeywordToken,
  kFunctionToken,
  kLabelToken,
  kVariableToken,
  kParameterToken,
  kFileToken,
  kCommentToken,
  kCommandToken
};

// The token types and modifiers, in the order the tokens' numbers refer to them.
nlohmann::json semantic_tokens_legend();

// The tokens of the places from `begin` to before `end`, encoded as the protocol's relative
// five-number groups.
std::vector<std::int64_t> semantic_tokens(const Session& session, const Document& document,
                                          const DocumentModel& model, std::size_t begin,
                                          std::size_t end);
