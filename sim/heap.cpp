#include "sim/heap.h"

namespace zub::sim {

Heap::Heap(std::uint32_t begin, std::uint32_t end) : handles_(kMaxHandles, 0) {
  begin = (begin + 1) & ~1u;
  if (end > begin) free_[begin] = (end - begin) & ~1u;
}

std::optional<std::uint32_t> Heap::allocate(std::uint32_t size) {
  if (size == 0) size = 2;
  if (size > 0x7FFFFFFF) return std::nullopt;
  size = (size + 1) & ~1u;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < size) continue;
    const std::uint32_t address = it->first;
    const std::uint32_t rest = it->second - size;
    free_.erase(it);
    if (rest > 0) free_[address + size] = rest;
    used_[address] = size;
    return address;
  }
  return std::nullopt;
}

bool Heap::free(std::uint32_t address) {
  auto it = used_.find(address);
  if (it == used_.end()) return false;
  std::uint32_t begin = address;
  std::uint32_t size = it->second;
  used_.erase(it);
  auto next = free_.find(begin + size);
  if (next != free_.end()) {
    size += next->second;
    free_.erase(next);
  }
  auto prev = free_.lower_bound(begin);
  if (prev != free_.begin()) {
    --prev;
    if (prev->first + prev->second == begin) {
      begin = prev->first;
      size += prev->second;
      free_.erase(prev);
    }
  }
  free_[begin] = size;
  return true;
}

std::uint16_t Heap::allocateHandle(std::uint32_t size) {
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i] != 0) continue;
    auto address = allocate(size);
    if (!address) return 0;
    handles_[i] = *address;
    return std::uint16_t(i + 1);
  }
  return 0;
}

std::uint32_t Heap::deref(std::uint16_t handle) const {
  if (handle == 0 || handle > handles_.size()) return 0;
  return handles_[handle - 1];
}

bool Heap::freeHandle(std::uint16_t handle) {
  const std::uint32_t address = deref(handle);
  if (address == 0) return false;
  handles_[handle - 1] = 0;
  return free(address);
}

std::uint32_t Heap::freeBytes() const {
  std::uint32_t total = 0;
  for (const auto& [address, size] : free_) total += size;
  return total;
}

}  // namespace zub::sim
