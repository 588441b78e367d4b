// Reading a request's params: each field is looked up by name and checked for its type, and a
// missing or mistyped one throws InvalidParams with the path of the field, so the client learns
// exactly what it sent wrong.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "reading/positions.h"

// The member `key` of `object`, which `path` names in messages; throws when it is missing.
const nlohmann::json& member(const nlohmann::json& object, const char* key,
                             const std::string& path);

// The member `key` of `object` when it is there, else null.
const nlohmann::json* optional_member(const nlohmann::json& object, const char* key);

// `value` as the type the name says; throws InvalidParams naming `path` otherwise.
const nlohmann::json& as_object(const nlohmann::json& value, const std::string& path);
const nlohmann::json& as_array(const nlohmann::json& value, const std::string& path);
std::string as_string(const nlohmann::json& value, const std::string& path);
std::int64_t as_unsigned(const nlohmann::json& value, const std::string& path);
bool as_bool(const nlohmann::json& value, const std::string& path);

// Whether `value` is the string `text`. Unlike json's own comparison with a string, which
// makes a json of it and so may throw std::bad_alloc where it is declared not to, it allocates
// nothing.
bool is_text(const nlohmann::json& value, std::string_view text);

// params.textDocument.uri
std::string document_uri(const nlohmann::json& params);

// An LSP Position object at `path`.
Position as_position(const nlohmann::json& value, const std::string& path);

// params.position
Position position_param(const nlohmann::json& params);
