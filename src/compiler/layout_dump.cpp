#include "compiler/layout_dump.hpp"

#include <cstdio>
#include <sstream>

#include "compiler/dump_format.hpp"

namespace tessaro {

std::uint32_t byteSum(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  std::uint32_t s = 0;
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) s += bytes[i];
  return s;
}

void LayoutDump::file(const std::string& name, std::size_t size, const std::string& what) {
  files_.push_back({name, what, size, {}});
}

void LayoutDump::part(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base,
                      const Layout& layout) {
  if (files_.empty()) file("", bytes.size(), "");
  const std::size_t end = layoutEnd(layout);
  const BankReader r(bytes);
  if (!r.has(base, end)) {
    problem(files_.back().name + ": " + title + " at offset " + std::to_string(base) + " needs " + std::to_string(end) +
            " bytes, the file ends at " + std::to_string(bytes.size()));
    return;
  }
  Part p{title, base, layout, {}};
  for (const Field& f : layout) p.values.push_back(readField(r, base, f));
  files_.back().parts.push_back(std::move(p));
}

std::string LayoutDump::text() const {
  std::ostringstream o;
  for (const File& f : files_) {
    o << f.name << ": " << f.size << " bytes" << (f.what.empty() ? "" : ", " + f.what) << "\n";
    for (const Part& p : f.parts) {
      o << "  " << p.title << " @" << p.base << "\n";
      for (std::size_t i = 0; i < p.layout.size(); ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "    @%-5zu %-44s %s\n", p.base + p.layout[i].offset, p.layout[i].name.c_str(),
                      shownValue(p.layout[i], p.values[i]).c_str());
        o << line;
      }
    }
  }
  if (problems_.empty()) o << "banks consistent\n";
  for (const std::string& p : problems_) o << "PROBLEM: " << p << "\n";
  return o.str();
}

std::string LayoutDump::json() const {
  Json j;
  j.open('{').field("product_type", static_cast<std::uint64_t>(type_));
  j.key("files").open('[');
  for (const File& f : files_) {
    j.open('{').field("file", f.name).field("size", f.size).field("content", f.what);
    j.key("parts").open('[');
    for (const Part& p : f.parts) {
      j.open('{').field("title", p.title).field("offset", p.base);
      j.key("fields").open('[');
      for (std::size_t i = 0; i < p.layout.size(); ++i) {
        j.open('{')
            .field("name", p.layout[i].name)
            .field("offset", p.base + p.layout[i].offset)
            .field("value", p.values[i]);
        if (p.layout[i].explain)
          if (const std::string reading = p.layout[i].explain(p.values[i]); !reading.empty())
            j.field("reading", reading);
        j.close('}');
      }
      j.close(']').close('}');
    }
    j.close(']').close('}');
  }
  j.close(']').key("problems").open('[');
  for (const std::string& p : problems_) j.value(p);
  j.close(']').field("ok", ok()).close('}');
  return j.text();
}

DumpReport LayoutDump::report(DumpFormat format) const { return {format == DumpFormat::Json ? json() : text(), ok()}; }

}  // namespace tessaro
