// The error codes of JSON-RPC and the Language Server Protocol, and the error a request is
// answered with when it cannot be served.
#pragma once

#include <string>

namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;
inline constexpr int kContentModified = -32801;
inline constexpr int kRequestCancelled = -32800;
}  // namespace error_code

// Thrown by a request's answer: the request gets an error response with this code and message.
struct ProtocolError {
  int code;
  std::string message;
};

// The message of the RequestFailed that answers a request whose work ran out of storage, and
// the log's word for it.
inline constexpr const char* kOutOfMemoryMessage = "out of memory";
