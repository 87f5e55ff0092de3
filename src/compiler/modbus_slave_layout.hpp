#pragma once
// What the Modbus slave images (product types 0, 1 and 7) share: tables of
// entries packed one after the other.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/byte_writer.hpp"
#include "compiler/layout.hpp"

namespace tessaro::modbus_slave {

// Packs `entries` every `stride` bytes from `at`; returns the end of the last.
template <class Entry>
std::size_t packEntries(ByteWriter& b, std::size_t at, std::size_t stride, const EntryLayout<Entry>& layout,
                        const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    layout.pack(b, at, e);
    at += stride;
  }
  return at;
}

}  // namespace tessaro::modbus_slave
