// Storage for line cells and name copies: large blocks, never released during a run.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A bump allocator over blocks that grow from 64 KiB to 4 MiB. Nothing is freed before the
// storage itself goes, so one request costs a pointer bump and no per-piece allocator overhead.
struct SymbolStorage {
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  std::byte* next = nullptr;
  std::size_t left = 0;
  std::size_t next_block_size = 64 * 1024;
};

// Returns `size` bytes aligned to `align`, a power of two.
// Throws std::bad_alloc when storage is exhausted.
void* request_storage(SymbolStorage& storage, std::size_t size, std::size_t align);
