/*
 * Holds, for one direction and product type, the J1939 frames of the frames table, each with the
 * Modbus registers mapped onto its bytes. `load` reads the frames file first and then the mapping
 * file, which names each frame by its table position. It keeps the registers whose frame is gone
 * as extra frames marked not in the table. The edit buttons change this list after checking the
 * register index, and `document` and `save` write it back in the layout of the product's
 * generation. `checkMapping` reuses `load` for the command-line check.
 */
#include "tables/modbus_slave_mapping.hpp"

#include <algorithm>
#include <map>

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/table_checks.hpp"

namespace tessaro {

namespace {

// The types with the COBID files keep other file, element and attribute names.
bool secondGeneration(ProductType type) { return productRules(type).cobFiles; }

// The version comment goes into the mapping file only when the product type opens the matching
// window.
bool writesVersionComment(ProductType type, MappingDirection direction) {
  return typeOpensWindow(type, direction == MappingDirection::Receive ? kDefineRecJ1939 : kDefineTransJ1939);
}

// A required attribute: its text, or the reason the reading stops.
struct RowReader {
  pugi::xml_node node;
  const std::filesystem::path& file;
  int row;
  std::string* problem;

  std::optional<std::string> text(const char* attribute) const {
    pugi::xml_attribute a = node.attribute(attribute);
    if (a) return std::string(a.value());
    if (problem->empty())
      *problem = "The file " + displayPath(file) + " cannot be read completely: row " + std::to_string(row) +
                 " has no attribute \"" + attribute + "\".";
    return std::nullopt;
  }
  // For optional attributes: no problem is recorded when absent.
  bool has(const char* attribute) const { return static_cast<bool>(node.attribute(attribute)); }
};

// The file's rows, or the reason there are none to read.
struct OpenedFile {
  XmlFile xml;
  std::string problem;
};

// Only a malformed file sets a problem. A file in any other state that is not ok gives no rows and
// no message.
OpenedFile openFile(const std::filesystem::path& path) {
  OpenedFile f{loadXmlFile(path), {}};
  if (f.xml.status == XmlFile::Status::Malformed)
    f.problem = "The file " + displayPath(path) + " cannot be read: " + f.xml.error;
  return f;
}

bool isYes(const std::string& cell) { return toUpperAscii(trimView(cell)) == "Y"; }

}  // namespace

ProjectFile mappingFileOf(MappingDirection direction) {
  return direction == MappingDirection::Receive ? ProjectFile::DefineJ1939Rec : ProjectFile::DefineJ1939Tra;
}

ProjectFile framesFileOf(MappingDirection direction) {
  return direction == MappingDirection::Receive ? ProjectFile::J1939Receive : ProjectFile::J1939Transmit;
}

// The values follow the field order of `Texts`; the receive window has no send-on-write label,
// hence -1.
const RegisterMapping::Texts& RegisterMapping::texts() const {
  static const Texts receive{114, 115, 116, 125, -1, 126, 133, 134, 135, 136, 117};
  static const Texts transmit{137, 138, 139, 148, 149, 152, 159, 160, 161, 162, 140};
  return direction_ == MappingDirection::Receive ? receive : transmit;
}

void RegisterMapping::clear() { Lista_J1939_Frame.clear(); }

// Counts only frames that are rows of the J1939 table, leaving out those kept for registers whose
// frame is gone.
int RegisterMapping::tableFrameCount() const {
  return static_cast<int>(std::count_if(Lista_J1939_Frame.begin(), Lista_J1939_Frame.end(),
                                        [](const TJ1939_Frame& f) { return f.inTable; }));
}

MappingLoadResult RegisterMapping::load(const ProjectFiles& files) {
  return load(fileOf(files, framesFileOf(direction_)), fileOf(files, mappingFileOf(direction_)));
}

// The list is cleared first, so a failed read leaves only what was read before the failure.
MappingLoadResult RegisterMapping::load(const std::filesystem::path& j1939File,
                                        const std::filesystem::path& mappingFile) {
  clear();
  MappingLoadResult result;
  std::string problem;
  const bool g2 = secondGeneration(type_);
  const bool receive = direction_ == MappingDirection::Receive;

  // The frames, one per row of the J1939 table, in table order.
  OpenedFile frames = openFile(j1939File);
  // A problem with the frames file takes precedence; the mapping file's problem is kept only when
  // none was met here.
  problem = frames.problem;
  if (frames.xml.ok() && problem.empty()) {
    int row = 0;
    for (pugi::xml_node node : rowElements(frames.xml.root())) {
      RowReader r{node, j1939File, ++row, &problem};
      TJ1939_Frame f;
      // Receive files have no priority; the empty string lets the check below pass.
      std::optional<std::string> priority = std::string();
      if (!receive) priority = r.text(attr::Priority);
      // Only transmit files of the second generation name the data page DP.
      const auto dataPage = r.text(!receive && g2 ? attr::DP : attr::DataPage);
      const auto pgn = r.text(attr::PGN);
      const auto source = r.text(g2 ? attr::ID_DEV : attr::SourceAddress);
      if (!priority || !dataPage || !pgn || !source) break;
      f.Priority = *priority;
      f.Data_Page = *dataPage;
      f.PGN = *pgn;
      f.Source_Address = *source;
      if (receive) {
        const auto multi = r.text(g2 ? attr::MultiFrame : attr::TransportProtocol);
        if (!multi) break;
        // A receive frame offers 8 bytes unless it is multi-frame, in which case its byte count is
        // read; an unreadable count gives 0.
        f.Num_Byte = 8;
        if (isYes(*multi)) {
          const auto count = r.text(g2 ? attr::NByte : attr::NumBytes);
          if (!count) break;
          f.Num_Byte = Text_To_Int(*count, 0);
        }
      } else if (g2) {
        // The simple transmit table of the first device generation writes no
        // NumByte: its frames are single 8-byte frames.
        f.Num_Byte = r.has(attr::NumByte) ? Text_To_Int(node.attribute(attr::NumByte).value(), 8) : 8;
      }
      // `row` counts from 1, positions from 0, so the first row of the table is position 0.
      f.position = row - 1;
      Lista_J1939_Frame.push_back(std::move(f));
    }
  }

  // The registers, appended to the frame each row names.
  OpenedFile mapping = openFile(mappingFile);
  if (problem.empty()) problem = mapping.problem;
  // A std::map keeps the missing frames ordered by position, so they are appended in ascending
  // order, -1 and lower first.
  std::map<long long, TJ1939_Frame> missing;  // frames that only registers name, by position
  // Registers are read even when the frames file had a problem; only the mapping file's own
  // problem keeps them out.
  if (mapping.xml.ok() && mapping.problem.empty()) {
    std::string mappingProblem;
    int row = 0;
    for (pugi::xml_node node : rowElements(mapping.xml.root())) {
      RowReader r{node, mappingFile, ++row, &mappingProblem};
      TMod_Reg m;
      m.fileRow = row;
      long long f = -1;
      if (g2) {
        const auto nr = r.text(attr::NrPdo);
        const auto index = r.text(attr::Index);
        if (!nr || !index) break;
        // Second-generation files count frames from 1. "3" names position 2, and an unreadable
        // number gives -2, which no frame has.
        f = static_cast<long long>(Text_To_Int(*nr, -1)) - 1;
        m.Ind_Mod = *index;
        if (receive) {
          const auto pos = r.text(attr::PosComp);
          if (!pos) break;
          // The receive position packs the high part into the upper 16 bits and the low part into
          // the lower 16. Example: 131073 gives high part 2 and low part 1.
          const auto p = static_cast<std::uint32_t>(Text_To_Int(*pos, 0));
          m.HiPart = static_cast<int>(p / 65536u);
          m.LoPart = static_cast<int>(p & 0xFFFFu);
        } else {
          // Explicit high and low attributes win. Otherwise the position packs the two parts as
          // 4-bit fields, and 33 (0x21) gives high part 2 and low part 1.
          if (r.has(attr::Byte_HiPart) && r.has(attr::Byte_LoPart)) {
            m.HiPart = Text_To_Int(node.attribute(attr::Byte_HiPart).value(), 0);
            m.LoPart = Text_To_Int(node.attribute(attr::Byte_LoPart).value(), 0);
          } else {
            const auto pos = r.text(attr::PosComp);
            if (!pos) break;
            const auto p = static_cast<std::uint32_t>(Text_To_Int(*pos, 0));
            m.HiPart = static_cast<int>((p >> 4) & 0xFu);
            m.LoPart = static_cast<int>(p & 0xFu);
          }
          const auto write = r.text(attr::Write_J1939);
          if (!write) break;
          m.Write = Text_To_Int(*write, 0);
        }
      } else {
        const auto num = r.text(attr::Num_Frame);
        const auto index = r.text(attr::Mod_Index);
        const auto hi = r.text(attr::Byte_HiPart);
        const auto lo = r.text(attr::Byte_LoPart);
        if (!num || !index || !hi || !lo) break;
        // First-generation files name the frame by its 0-based position directly.
        f = Text_To_Int(*num, -1);
        m.Ind_Mod = *index;
        m.HiPart = Text_To_Int(*hi, 0);
        m.LoPart = Text_To_Int(*lo, 0);
        if (!receive) {
          const auto write = r.text(attr::Send_on_Write);
          if (!write) break;
          m.Write = Text_To_Int(*write, 0);
        }
      }
      // A register joins its frame only when the position is one of the frames read. Otherwise it
      // is gathered under a missing frame that offers 0 bytes.
      if (f >= 0 && f < static_cast<long long>(Lista_J1939_Frame.size())) {
        Lista_J1939_Frame[static_cast<std::size_t>(f)].Lista_Mod_Reg.push_back(std::move(m));
      } else {
        TJ1939_Frame& gone = missing[f];
        gone.position = f;
        gone.inTable = false;
        gone.Num_Byte = 0;
        gone.Lista_Mod_Reg.push_back(std::move(m));
      }
    }
    if (problem.empty()) problem = mappingProblem;
  }
  // The missing frames come after all table frames, so a table frame's list index equals its
  // position.
  for (auto& [position, f] : missing) Lista_J1939_Frame.push_back(std::move(f));

  if (!problem.empty()) {
    result.ok = false;
    result.message = problem;
  }
  return result;
}

TJ1939_Frame* RegisterMapping::frameAt(int frame) {
  if (frame < 0 || frame >= frameCount()) return nullptr;
  return &Lista_J1939_Frame[static_cast<std::size_t>(frame)];
}

const TJ1939_Frame* RegisterMapping::frameAt(int frame) const {
  if (frame < 0 || frame >= frameCount()) return nullptr;
  return &Lista_J1939_Frame[static_cast<std::size_t>(frame)];
}

// Indexes are compared as numbers, so "7" and "07" collide. Registers of missing frames take part
// as well.
bool RegisterMapping::Check_Mod_Reg_in_Use(int index, int frame, int reg) const {
  for (int f = 0; f < frameCount(); ++f) {
    const auto& regs = Lista_J1939_Frame[static_cast<std::size_t>(f)].Lista_Mod_Reg;
    for (int k = 0; k < static_cast<int>(regs.size()); ++k) {
      if (f == frame && k == reg) continue;
      if (Text_To_Int(regs[static_cast<std::size_t>(k)].Ind_Mod, -1) == index) return true;
    }
  }
  return false;
}

// The range is checked before uniqueness, so an out-of-range index reports only that.
MappingEdit RegisterMapping::checkIndex(const std::string& indexText, int frame, int reg) const {
  const int v = Text_To_Int(indexText, -1);
  if (v < 0 || v > 65535) return MappingEdit::IndexOutOfRange;
  if (Check_Mod_Reg_in_Use(v, frame, reg)) return MappingEdit::IndexInUse;
  return MappingEdit::Done;
}

// Passing (-1, -1) excludes no register from the uniqueness check. Negative list positions become
// 0, meaning no byte or not written, and Write is kept only for transmit.
MappingEdit RegisterMapping::Add_Mod_Reg(int frame, const std::string& indexText, int hi, int lo, int write) {
  TJ1939_Frame* f = frameAt(frame);
  if (!f) return MappingEdit::NothingSelected;
  if (!f->inTable) return MappingEdit::FrameMissing;
  if (const MappingEdit e = checkIndex(indexText, -1, -1); e != MappingEdit::Done) return e;
  TMod_Reg m;
  m.Ind_Mod = indexText;
  m.HiPart = std::max(hi, 0);
  m.LoPart = std::max(lo, 0);
  m.Write = direction_ == MappingDirection::Transmit ? std::max(write, 0) : 0;
  f->Lista_Mod_Reg.push_back(std::move(m));
  return MappingEdit::Done;
}

// Excluding (frame, reg) lets a register keep its own index. On receive the stored Write is left
// as it was.
MappingEdit RegisterMapping::Modify_Mod_Reg(int frame, int reg, const std::string& indexText, int hi, int lo,
                                            int write) {
  TJ1939_Frame* f = frameAt(frame);
  if (!f || reg < 0 || reg >= static_cast<int>(f->Lista_Mod_Reg.size())) return MappingEdit::NothingSelected;
  if (!f->inTable) return MappingEdit::FrameMissing;
  if (const MappingEdit e = checkIndex(indexText, frame, reg); e != MappingEdit::Done) return e;
  TMod_Reg& m = f->Lista_Mod_Reg[static_cast<std::size_t>(reg)];
  m.Ind_Mod = indexText;
  m.HiPart = std::max(hi, 0);
  m.LoPart = std::max(lo, 0);
  if (direction_ == MappingDirection::Transmit) m.Write = std::max(write, 0);
  return MappingEdit::Done;
}

// There is no missing-frame check, so the user can delete registers of a frame that is gone.
// Erasing its last register removes that frame and shifts the list index of every later frame down
// by one.
MappingEdit RegisterMapping::Delete_Mod_Reg(int frame, int reg) {
  TJ1939_Frame* f = frameAt(frame);
  if (!f || reg < 0 || reg >= static_cast<int>(f->Lista_Mod_Reg.size())) return MappingEdit::NothingSelected;
  f->Lista_Mod_Reg.erase(f->Lista_Mod_Reg.begin() + reg);
  // A missing frame is listed only for its registers.
  if (!f->inTable && f->Lista_Mod_Reg.empty()) Lista_J1939_Frame.erase(Lista_J1939_Frame.begin() + frame);
  return MappingEdit::Done;
}

// Copies the index and both byte parts but not Write; this also works for registers of missing
// frames.
MappingEdit RegisterMapping::Copy_Mod_Reg(int frame, int reg) {
  const TJ1939_Frame* f = frameAt(frame);
  if (!f || reg < 0 || reg >= static_cast<int>(f->Lista_Mod_Reg.size())) return MappingEdit::NothingSelected;
  const TMod_Reg& m = f->Lista_Mod_Reg[static_cast<std::size_t>(reg)];
  copy_ = {m.Ind_Mod, m.HiPart, m.LoPart};
  return MappingEdit::Done;
}

int RegisterMapping::messageText(MappingEdit edit) const {
  switch (edit) {
    case MappingEdit::IndexOutOfRange: return texts().indexRange;
    case MappingEdit::IndexInUse: return texts().indexInUse;
    default: return -1;
  }
}

// A missing frame is shown by its 1-based table row. Table frames show their fields tab-separated,
// priority first on transmit.
std::string RegisterMapping::frameLine(int frame, const TextTable&) const {
  const TJ1939_Frame* f = frameAt(frame);
  if (!f) return {};
  if (!f->inTable) return "Row " + std::to_string(f->position + 1) + " is no longer in the J1939 table";
  std::string line;
  if (direction_ == MappingDirection::Transmit) line = f->Priority + "\t";
  return line + f->Data_Page + "\t" + f->PGN + "\t" + f->Source_Address;
}

std::string RegisterMapping::registerLine(int frame, int reg, const TextTable& texts) const {
  const TJ1939_Frame* f = frameAt(frame);
  if (!f || reg < 0 || reg >= static_cast<int>(f->Lista_Mod_Reg.size())) return {};
  const TMod_Reg& m = f->Lista_Mod_Reg[static_cast<std::size_t>(reg)];
  // Part 0 shows the "none" text; part 3 shows the byte text followed by 3.
  auto part = [&](int p) { return p == 0 ? texts[this->texts().none] : texts[this->texts().byte] + std::to_string(p); };
  return m.Ind_Mod + "; " + part(m.HiPart) + "; " + part(m.LoPart) + ";";
}

int RegisterMapping::largestPart(const TJ1939_Frame& f) const {
  int n = 0;
  for (const TMod_Reg& m : f.Lista_Mod_Reg) n = std::max({n, m.HiPart, m.LoPart});
  return n;
}

std::vector<std::string> RegisterMapping::byteItems(int frame, const TextTable& texts) const {
  std::vector<std::string> items{texts[this->texts().none]};
  const TJ1939_Frame* f = frameAt(frame);
  if (!f) return items;
  // A register keeps a byte the frame no longer has (the frame was made
  // shorter); the list goes that far so the register shows what it holds.
  const int n = std::min(std::max(f->Num_Byte, largestPart(*f)), 65535);
  for (int k = 1; k <= n; ++k) items.push_back(texts[this->texts().byte] + std::to_string(k));
  return items;
}

// List position 0 or 1 is what Add and Modify store as Write.
std::vector<std::string> RegisterMapping::writeItems(const TextTable& texts) const { return {texts[150], texts[151]}; }

// Writes one row per register in frame order, including registers of missing frames under their
// old position, so they are saved back as they were read.
std::string RegisterMapping::document() const {
  const bool g2 = secondGeneration(type_);
  const bool receive = direction_ == MappingDirection::Receive;
  const char* root = receive ? (g2 ? "RInfoCob" : "DefineRecJ1939") : (g2 ? "TInfoCob" : "DefineTransJ1939");
  pugi::xml_document doc;
  pugi::xml_node rootNode;
  if (writesVersionComment(type_, direction_)) {
    rootNode = startXmlDocument(doc, root, versionComment(type_));
  } else {
    rootNode = doc.append_child(root);
  }
  auto number = [](long long v) { return std::to_string(v); };
  // The packed byte parts are 32-bit values, as the device reads them back.
  auto packed = [](int hi, std::uint32_t factor, int lo) {
    return static_cast<long long>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(hi) * factor + static_cast<std::uint32_t>(lo)));
  };
  for (const TJ1939_Frame& f : Lista_J1939_Frame) {
    for (const TMod_Reg& m : f.Lista_Mod_Reg) {
      pugi::xml_node row = rootNode.append_child("row");
      auto set = [&](const char* name, const std::string& value) { row.append_attribute(name) = value.c_str(); };
      if (g2) {
        set(attr::Index, m.Ind_Mod);
        set(attr::NrPdo, number(f.position + 1));
        if (receive) {
          set(attr::PosComp, number(packed(m.HiPart, 65536u, m.LoPart)));
        } else {
          set(attr::PosComp, number(packed(m.HiPart, 16u, m.LoPart)));
          set(attr::Write_J1939, number(m.Write));
          set(attr::Byte_HiPart, number(m.HiPart));
          set(attr::Byte_LoPart, number(m.LoPart));
        }
      } else {
        set(attr::Num_Frame, number(f.position));
        set(attr::Mod_Index, m.Ind_Mod);
        set(attr::Byte_HiPart, number(m.HiPart));
        set(attr::Byte_LoPart, number(m.LoPart));
        if (!receive) set(attr::Send_on_Write, number(m.Write));
      }
    }
  }
  return serializeXml(doc);
}

IoResult RegisterMapping::save(const std::filesystem::path& mappingFile) const {
  return writeFileAtomic(mappingFile, document());
}

namespace {

// A load failure becomes a single issue for row 0 with the load message.
TableIssues checkMapping(MappingDirection direction, ProductType type, const ProjectFiles& files) {
  static const TextTable texts;
  const std::string table = projectFileName(type, mappingFileOf(direction));
  RegisterMapping mapping(direction, type);
  const MappingLoadResult loaded = mapping.load(files);
  if (!loaded.ok) return {TableIssue{table, 0, loaded.message, {}}};
  // Registers are reported in the order the file holds them.
  struct Found {
    const TMod_Reg* reg;
    const TJ1939_Frame* frame;
  };
  std::vector<Found> all;
  for (const TJ1939_Frame& f : mapping.frames())
    for (const TMod_Reg& m : f.Lista_Mod_Reg) all.push_back({&m, &f});
  // Registers from the file all carry their file row, and a stable sort by it restores file order
  // across frames.
  std::stable_sort(all.begin(), all.end(),
                   [](const Found& a, const Found& b) { return a.reg->fileRow < b.reg->fileRow; });
  TableIssues issues;
  std::map<int, int> used;  // register index -> file row
  for (const Found& x : all) {
    const int row = x.reg->fileRow;
    // What the window keeps after its frame was deleted: the build leaves
    // the register out, so the project still builds.
    if (!x.frame->inTable) {
      TableIssue gone{table,
                      row,
                      "Modbus register " + x.reg->Ind_Mod + " belongs to row " + std::to_string(x.frame->position + 1) +
                          " of " + projectFileName(type, framesFileOf(direction)) +
                          ", which is no longer there; the build leaves the register out",
                      {}};
      gone.warning = true;
      issues.push_back(std::move(gone));
      continue;
    }
    const int v = Text_To_Int(x.reg->Ind_Mod, -1);
    // The first error ends the check, so at most one error follows the warnings.
    if (v < 0 || v > 65535) {
      issues.push_back({table, row, texts[mapping.texts().indexRange], {}});
      break;
    }
    // `used` remembers the first row of each index, and the second occurrence reports both rows.
    if (const auto [it, fresh] = used.emplace(v, row); !fresh) {
      issues.push_back({table, row, texts[mapping.texts().indexInUse],
                        "index " + std::to_string(v) + " is also in row " + std::to_string(it->second)});
      break;
    }
  }
  return issues;
}

}  // namespace

TableIssues checkReceiveMapping(ProductType type, const ProjectFiles& files) {
  return checkMapping(MappingDirection::Receive, type, files);
}

TableIssues checkTransmitMapping(ProductType type, const ProjectFiles& files) {
  return checkMapping(MappingDirection::Transmit, type, files);
}

}  // namespace tessaro
