#pragma once
// A bank dump made from layout descriptions: each part of a bank file (a
// parameter block, one slot, one record) is a list of named fields, shown as
// text or JSON the same way for every image that uses it. The image's dump
// adds its consistency checks as problems.
#include <cstddef>
#include <cstdint>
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
  void problem(std::string text) { problems_.push_back(std::move(text)); }

  bool ok() const { return problems_.empty(); }
  DumpReport report(DumpFormat format) const;

 private:
  struct Part {
    std::string title;
    std::size_t base;
    Layout layout;
    std::vector<std::uint32_t> values;
  };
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

// The 32-bit sum of bytes [from, to) that a parameter block stores as its checksum.
std::uint32_t byteSum(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to);

}  // namespace tessaro
