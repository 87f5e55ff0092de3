#pragma once
// One description per part of an image: every field's offset, width, name
// and how it is shown. The image writer packs from it, the dump reads and
// shows it and the tests walk it, so a field's place is written once.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/byte_writer.hpp"
#include "compiler/dump_format.hpp"

namespace tessaro {

enum class FieldShown { Decimal, Hex, Octets };  // Octets: four u8 as a.b.c.d

struct Field {
  std::size_t offset;  // within the part
  unsigned width;      // bytes: 1, 2 or 4
  std::string name;
  FieldShown shown = FieldShown::Decimal;
  // A reading shown beside the value, e.g. an identifier's parts; none when
  // null or when it gives "".
  std::string (*explain)(std::uint32_t) = nullptr;
};
using Layout = std::vector<Field>;

// The bytes a layout covers from its start: its largest field end.
std::size_t layoutEnd(const Layout& layout);
// The value as the dump shows it, with its reading when the field has one.
std::string shownValue(const Field& f, std::uint32_t v);

std::uint32_t readField(const BankReader& r, std::size_t base, const Field& f);
void packField(ByteWriter& b, std::size_t base, const Field& f, std::uint32_t v);
// Packs one value per field of `layout`, in the layout's order.
void packFields(ByteWriter& b, std::size_t base, const Layout& layout, std::initializer_list<std::uint32_t> values);

// A part whose fields are members of `Entry` (a frame, a request, a map
// entry): packed and read back member by member, each a u32 member.
template <class Entry>
class EntryLayout {
 public:
  struct Member {
    Field field;
    std::uint32_t Entry::*value;
  };
  EntryLayout(std::size_t size, std::vector<Member> members) : size_(size), members_(std::move(members)) {
    for (const Member& m : members_) fields_.push_back(m.field);
  }
  std::size_t size() const { return size_; }
  const Layout& fields() const { return fields_; }
  // The field of a member the layout holds.
  const Field& fieldOf(std::uint32_t Entry::*value) const {
    for (const Member& m : members_)
      if (m.value == value) return m.field;
    throw std::logic_error("a member without a field");
  }

  void pack(ByteWriter& b, std::size_t at, const Entry& e) const {
    for (const Member& m : members_) packField(b, at, m.field, e.*m.value);
  }
  // The caller checks that the part fits (`BankReader::has(at, size())`).
  Entry read(const BankReader& r, std::size_t at) const {
    Entry e{};
    for (const Member& m : members_) e.*m.value = readField(r, at, m.field);
    return e;
  }

 private:
  std::size_t size_;
  std::vector<Member> members_;
  Layout fields_;
};

// Readings shared by the dumps of several images.
struct FlagName {
  std::uint32_t bit;
  const char* name;
};
std::string flagList(std::uint32_t flags, std::initializer_list<FlagName> names, const char* none = "none");
std::string explainJ1939Identifier(std::uint32_t id);  // priority, data page, PGN, source
std::string explainCanIdentifier(std::uint32_t id);    // 29-bit when bit 31 is set, else 11-bit
std::string explainModbusFunction(std::uint32_t f);    // "read coils", ...
std::string ipHighFirst(std::uint32_t ip);             // first octet in the high byte

}  // namespace tessaro
