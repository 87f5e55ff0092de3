#pragma once
// A bank dump made from layout descriptions: each part of a bank file (a
// parameter block, one slot, one record) is a list of named fields, shown as
// text or JSON the same way for every image that uses it. The image's dump
// adds its consistency checks as problems.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compiler/image_registry.hpp"
#include "compiler/layout.hpp"

namespace tessaro {

class LayoutDump {
 public:
  explicit LayoutDump(ProductType type) : type_(type) {}

  // A bank file's heading: its name and size.
  void file(const std::string& name, std::size_t size, const std::string& what);
  // A part at `base` of `bytes`, laid out as `layout`. A part that does not
  // fit in the file is reported as a problem and not shown.
  void part(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base, const Layout& layout);
  // `count` entries laid out as `layout`, one right after the other from
  // `base` (e.g. the points of a map), shown one line each as `row` 1, 2, ...
  void rows(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base, std::size_t count,
            const Layout& layout, const std::string& row);
  // `size` bytes of raw data at `base` (e.g. a table of default values),
  // shown in lines of 16; lines holding only `blank` are left out of the text.
  void data(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base, std::size_t size,
            std::uint8_t blank);
  // A reading shown with the part added last that none of its fields holds,
  // e.g. data kept for it in another file. Ignored when no part was added.
  void note(const std::string& name, const std::string& text);
  void problem(std::string text) { problems_.push_back(std::move(text)); }

  bool ok() const { return problems_.empty(); }
  DumpReport report(DumpFormat format) const;

 private:
  enum class Kind { Fields, Rows, Data };
  struct Note {
    std::string name, text;
  };
  struct Part {
    std::string title;
    std::size_t base = 0;
    Layout layout;
    std::vector<std::uint32_t> values;  // Rows: row after row
    Kind kind = Kind::Fields;
    std::size_t count = 1;  // Rows: entries; Data: bytes
    std::string row;        // Rows: what one entry is called
    std::vector<std::uint8_t> data;
    std::uint8_t blank = 0;
    std::vector<Note> notes;
  };
  static Part newPart(const std::string& title, std::size_t base, Kind kind);
  // Checks that `size` bytes at `base` are in the file; a problem when not.
  bool fits(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base, std::size_t size);
  struct File {
    std::string name, what;
    std::size_t size;
    std::vector<Part> parts;
  };
  std::string text() const;
  std::string json() const;

  ProductType type_;
  std::vector<File> files_;
  std::vector<std::string> problems_;
};

// The dump of an image of two bank files whose second is laid out by counts
// in the first: both are found by their catalogue names; `first` dumps the
// first file and says whether its counts could be read, `second` dumps the
// second with them. Without them the second file is a problem.
DumpReport dumpBankPair(ProductType type, const std::vector<BankInput>& banks, DumpFormat format,
                        const std::function<bool(const BankInput&, LayoutDump&)>& first,
                        const std::function<void(const BankInput&, const BankInput& first, LayoutDump&)>& second);

// The 32-bit sum of bytes [from, to) that a parameter block stores as its checksum.
std::uint32_t byteSum(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to);
// The first byte of the part at `base`, counted from `base` up to `end`,
// that no field of `layout` covers and that is not `value`; none when every
// such byte is `value`. Bytes past the file's end are not looked at.
std::optional<std::size_t> uncoveredByte(const std::vector<std::uint8_t>& bytes, std::size_t base, std::size_t end,
                                         const Layout& layout, std::uint8_t value);
// Bytes [from, from + n) in hex, one space between ("01 02 FF").
std::string hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n);

}  // namespace tessaro
