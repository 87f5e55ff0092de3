/*
 * Collects a bank dump as a list of files, each holding the parts read from it, plus a list of
 * problems, and renders that record as aligned text or as JSON. file() opens a heading. part(),
 * rows() and data() read values into a Part appended to the latest file. Each of them first passes
 * fits(), which turns a part reaching past the file's end into a problem instead of a read. note()
 * decorates the part added last, so it must follow that part. dumpBankPair drives an image of two
 * files and gives the second file's dump what the first one yielded.
 */
#include "compiler/layout_dump.hpp"

#include <cstdio>
#include <sstream>

#include "compiler/dump_format.hpp"

namespace tessaro {

// The sum is kept in a uint32_t, so it wraps modulo 2^32, and the range is clipped at the end of
// `bytes`. Example: 2044 bytes of 0xFF give 2044 × 255 = 521220.
std::uint32_t byteSum(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  std::uint32_t s = 0;
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) s += bytes[i];
  return s;
}

std::optional<std::size_t> uncoveredByte(const std::vector<std::uint8_t>& bytes, std::size_t base, std::size_t end,
                                         const Layout& layout, std::uint8_t value) {
  // Marks each byte of [0, end) that some field's [offset, offset + width) reaches, dropping field
  // bytes at or past `end`. The returned index counts from `base`. Example: in the request layout
  // the flags byte at 10 is followed by a field at 12, so with end 20 a nonzero byte at base + 11
  // yields 11.
  std::vector<bool> covered(end, false);
  for (const Field& f : layout)
    for (std::size_t i = f.offset; i < f.offset + f.width && i < end; ++i) covered[i] = true;
  for (std::size_t i = 0; i < end && base + i < bytes.size(); ++i)
    if (!covered[i] && bytes[base + i] != value) return i;
  return std::nullopt;
}

void LayoutDump::file(const std::string& name, std::size_t size, const std::string& what) {
  files_.push_back({name, what, size, {}});
}

bool LayoutDump::fits(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base,
                      std::size_t size) {
  // A nameless heading is opened when none exists, so the message below and the callers'
  // files_.back() always have a file to refer to.
  if (files_.empty()) file("", bytes.size(), "");
  if (BankReader(bytes).has(base, size)) return true;
  // The part is left out entirely; only the problem records that it was refused, which also makes
  // ok() false.
  problem(files_.back().name + ": " + title + " at offset " + std::to_string(base) + " needs " + std::to_string(size) +
          " bytes, the file ends at " + std::to_string(bytes.size()));
  return false;
}

LayoutDump::Part LayoutDump::newPart(const std::string& title, std::size_t base, Kind kind) {
  Part p;
  p.title = title;
  p.base = base;
  p.kind = kind;
  return p;
}

void LayoutDump::part(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base,
                      const Layout& layout) {
  // The size is the farthest field end, not the sum of the widths, so gaps between fields must fit
  // too.
  if (!fits(title, bytes, base, layoutEnd(layout))) return;
  const BankReader r(bytes);
  Part p = newPart(title, base, Kind::Fields);
  p.layout = layout;
  for (const Field& f : layout) p.values.push_back(readField(r, base, f));
  files_.back().parts.push_back(std::move(p));
}

void LayoutDump::rows(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base,
                      std::size_t count, const Layout& layout, const std::string& row) {
  // One entry spans layoutEnd bytes, so entry k starts at base + k * size with nothing between
  // entries.
  const std::size_t size = layoutEnd(layout);
  // A count no file could hold is refused before its size is multiplied out.
  if (!fits(title, bytes, base, count > bytes.size() ? bytes.size() + 1 : count * size)) return;
  const BankReader r(bytes);
  Part p = newPart(title, base, Kind::Rows);
  p.layout = layout;
  p.count = count;
  p.row = row;
  // values grows entry by entry: field i of entry k lands at k * layout.size() + i, the index
  // text() and json() read back. Example: for 3 points of a two-field map, point 2's second field
  // is at index 3.
  for (std::size_t k = 0; k < count; ++k)
    for (const Field& f : layout) p.values.push_back(readField(r, base + k * size, f));
  files_.back().parts.push_back(std::move(p));
}

void LayoutDump::data(const std::string& title, const std::vector<std::uint8_t>& bytes, std::size_t base,
                      std::size_t size, std::uint8_t blank) {
  if (!fits(title, bytes, base, size)) return;
  Part p = newPart(title, base, Kind::Data);
  p.count = size;
  // The bytes are copied because the part is rendered after this call; count keeps their number
  // for the heading and the JSON size.
  p.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(base),
                bytes.begin() + static_cast<std::ptrdiff_t>(base + size));
  p.blank = blank;
  files_.back().parts.push_back(std::move(p));
}

void LayoutDump::note(const std::string& name, const std::string& text) {
  // With no file, or no part in the last file, the note has nothing to join and is dropped.
  if (!files_.empty() && !files_.back().parts.empty()) files_.back().parts.back().notes.push_back({name, text});
}

namespace {

// Each byte becomes two uppercase hex digits (buf holds them and the terminator), with `between`
// before every byte but the first. Bytes past the vector's end are skipped, so n may overrun.
std::string hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n, const char* between) {
  std::string s;
  char buf[4];
  for (std::size_t i = from; i < from + n && i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i != from) s += between;
    s += buf;
  }
  return s;
}

}  // namespace

std::string hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
  return hexBytes(bytes, from, n, " ");
}

// Renders each file heading, then its parts by kind with each part's notes, and ends with one line
// per problem or the single consistency line when there are none.
std::string LayoutDump::text() const {
  std::ostringstream o;
  for (const File& f : files_) {
    o << f.name << ": " << f.size << " bytes" << (f.what.empty() ? "" : ", " + f.what) << "\n";
    for (const Part& p : f.parts) {
      char line[200];
      switch (p.kind) {
        case Kind::Fields:
          o << "  " << p.title << " @" << p.base << "\n";
          for (std::size_t i = 0; i < p.layout.size(); ++i) {
            std::snprintf(line, sizeof line, "    @%-5zu %-44s %s\n", p.base + p.layout[i].offset,
                          p.layout[i].name.c_str(), shownValue(p.layout[i], p.values[i]).c_str());
            o << line;
          }
          break;
        case Kind::Rows: {
          o << "  " << p.title << " @" << p.base << ", " << p.count << (p.count == 1 ? " entry\n" : " entries\n");
          const std::size_t size = layoutEnd(p.layout);
          for (std::size_t k = 0; k < p.count; ++k) {
            std::string values;
            for (std::size_t i = 0; i < p.layout.size(); ++i)
              values +=
                  (i ? ", " : "") + p.layout[i].name + " " + shownValue(p.layout[i], p.values[k * p.layout.size() + i]);
            std::snprintf(line, sizeof line, "    @%-5zu ", p.base + k * size);
            o << line << p.row << " " << k + 1 << ": " << values << "\n";
          }
          break;
        }
        case Kind::Data: {
          std::size_t given = 0;
          // Counts the bytes that differ from blank: three changed bytes in an otherwise blank
          // 2048-byte block give "3 of 2048".
          for (std::uint8_t b : p.data) given += b != p.blank;
          o << "  " << p.title << " @" << p.base << ": " << given << " of " << p.count << " bytes other than "
            << hex(p.blank, 2) << "\n";
          for (std::size_t row = 0; row < p.data.size(); row += 16) {
            bool any = false;
            // A 16-byte line is printed only when one of its bytes differs from blank, so an
            // all-blank block shows its heading alone.
            for (std::size_t i = row; i < row + 16 && i < p.data.size(); ++i) any |= p.data[i] != p.blank;
            if (!any) continue;
            std::snprintf(line, sizeof line, "    @%-5zu ", p.base + row);
            o << line << hexBytes(p.data, row, 16) << "\n";
          }
          break;
        }
      }
      for (const Note& n : p.notes) {
        // An empty six-column slot lines each note's name up with the field names above it.
        std::snprintf(line, sizeof line, "    %-6s %-44s ", "", n.name.c_str());
        o << line << n.text << "\n";
      }
    }
  }
  if (problems_.empty()) o << "banks consistent\n";
  for (const std::string& p : problems_) o << "PROBLEM: " << p << "\n";
  return o.str();
}

// Writes the same record as text() for programs. Offsets are absolute. Row tables give their
// column names once, then one array of values per entry. Data blocks give their bytes as one
// unbroken hex string.
std::string LayoutDump::json() const {
  Json j;
  j.open('{').field("product_type", static_cast<std::uint64_t>(type_));
  j.key("files").open('[');
  for (const File& f : files_) {
    j.open('{').field("file", f.name).field("size", f.size).field("content", f.what);
    j.key("parts").open('[');
    for (const Part& p : f.parts) {
      j.open('{').field("title", p.title).field("offset", p.base);
      switch (p.kind) {
        case Kind::Fields:
          j.key("fields").open('[');
          for (std::size_t i = 0; i < p.layout.size(); ++i) {
            j.open('{')
                .field("name", p.layout[i].name)
                .field("offset", p.base + p.layout[i].offset)
                .field("value", p.values[i]);
            // A reading is written only when the field has an explain function and that function
            // returns something, as in the text form.
            if (p.layout[i].explain)
              if (const std::string reading = p.layout[i].explain(p.values[i]); !reading.empty())
                j.field("reading", reading);
            j.close('}');
          }
          j.close(']');
          break;
        case Kind::Rows:
          j.field("entry_size", layoutEnd(p.layout)).field("row", p.row).key("columns").open('[');
          for (const Field& c : p.layout) j.value(c.name);
          j.close(']').key("rows").open('[');
          for (std::size_t k = 0; k < p.count; ++k) {
            j.open('[');
            for (std::size_t i = 0; i < p.layout.size(); ++i) j.value(p.values[k * p.layout.size() + i]);
            j.close(']');
          }
          j.close(']');
          break;
        case Kind::Data: j.field("size", p.count).field("hex", hexBytes(p.data, 0, p.data.size(), "")); break;
      }
      if (!p.notes.empty()) {
        j.key("notes").open('[');
        for (const Note& n : p.notes) j.open('{').field("name", n.name).field("text", n.text).close('}');
        j.close(']');
      }
      j.close('}');
    }
    j.close(']').close('}');
  }
  j.close(']').key("problems").open('[');
  for (const std::string& p : problems_) j.value(p);
  j.close(']').field("ok", ok()).close('}');
  return j.text();
}

// The two files are chosen by the type's first two catalogue names, and other inputs are ignored;
// when a name appears on several inputs, the last of them is used.
DumpReport dumpBankPair(ProductType type, const std::vector<BankInput>& banks, DumpFormat format,
                        const std::function<bool(const BankInput&, LayoutDump&)>& first,
                        const std::function<void(const BankInput&, const BankInput&, LayoutDump&)>& second) {
  const std::vector<std::string> names = bankFilesOf(type);
  const BankInput* in1 = nullptr;
  const BankInput* in2 = nullptr;
  for (const BankInput& b : banks) {
    if (names.size() > 0 && b.bankFile == names[0])
      in1 = &b;
    else if (names.size() > 1 && b.bankFile == names[1])
      in2 = &b;
  }
  LayoutDump d(type);
  // `first` runs only when the first file was given, and its answer gates `second`: without
  // readable counts the second file is reported instead of dumped. With neither file, the report
  // has no files and no problems.
  const bool counts = in1 && first(*in1, d);
  if (in2) {
    if (counts)
      second(*in2, *in1, d);
    else
      d.problem(in2->name + " cannot be decoded without " + (names.empty() ? "" : names[0]) +
                ", whose parameter block holds the entry counts");
  }
  return d.report(format);
}

DumpReport LayoutDump::report(DumpFormat format) const { return {format == DumpFormat::Json ? json() : text(), ok()}; }

}  // namespace tessaro
