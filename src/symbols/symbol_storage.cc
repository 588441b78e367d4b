// Block allocation for the symbol table.
#include "symbols/symbol_storage.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Carves requests off the front of the newest block, where `next` and `left` together describe its
// unused tail; a request that does not fit abandons that tail.
constexpr std::size_t kLargestBlock = 4 * 1024 * 1024;

void start_block(SymbolStorage& storage, std::size_t at_least) {
  std::size_t size = std::max(storage.next_block_size, at_least);
  // Reserve the slot first so that a failing push_back cannot leak the block.
  storage.blocks.emplace_back();
  storage.blocks.back().reset(new std::byte[size]);
  storage.next = storage.blocks.back().get();
  storage.left = size;
  storage.next_block_size = std::min(storage.next_block_size * 2, kLargestBlock);
}

}  // namespace

void* request_storage(SymbolStorage& storage, std::size_t size, std::size_t align) {
  auto address = reinterpret_cast<std::uintptr_t>(storage.next);
  // An address of 13 with align 8 gives 8 - 5 = 3; the outer remainder turns 8 into 0 when already
  // aligned.
  std::size_t padding = (align - address % align) % align;
  if (storage.next == nullptr || padding + size > storage.left) {
    // The extra `align` covers any padding in the new block.
    start_block(storage, size + align);
    address = reinterpret_cast<std::uintptr_t>(storage.next);
    padding = (align - address % align) % align;
  }
  std::byte* result = storage.next + padding;
  storage.next = result + size;
  storage.left -= padding + size;
  return result;
}
