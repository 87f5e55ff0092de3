/*
 * Builds the list of J1939 frames that a Modbus request map can point into, and holds the state of
 * the map editor. `loadJ1939Frames` lays the frames end to end with a running offset, so every
 * frame byte gets a 1-based position. `position` and `locate` convert between a frame/byte pair
 * and such a position, each being the inverse of the other. `ConfRegs806Model::show` fixes the map
 * kind and builds one row per point before decoding the map string into those rows. The caller
 * then edits the cells, imports positions, and reads `mapString` back.
 */
#include "tables/modbus_master_registers.hpp"

#include <algorithm>
#include <climits>

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

std::vector<std::string> numberedItems(int last, bool withNone) {
  std::vector<std::string> items;
  // The count is clamped to 0..kMaxMapPosition. For example, last 3 with `withNone` gives
  // "<None>", "1", "2", "3", and a negative count gives at most "<None>".
  last = std::clamp(last, 0, kMaxMapPosition);
  items.reserve(static_cast<std::size_t>(last) + 1);
  if (withNone) items.emplace_back(kNoPosition);
  for (int i = 1; i <= last; ++i) items.push_back(std::to_string(i));
  return items;
}

// Position 0 is shown as "<None>", the text `buildMapString` reads back as 0.
std::string positionText(int v) { return v == 0 ? std::string(kNoPosition) : std::to_string(v); }

}  // namespace

std::vector<std::string> J1939FrameList::byteItems(int frame) const {
  if (frame < 0 || frame >= static_cast<int>(Def_J1939.size())) return {};
  // A frame holds at most 1785 bytes; a count beyond the last position a map
  // can hold comes only from a file edited by hand and is listed up to there.
  return numberedItems(Def_J1939[static_cast<std::size_t>(frame)].NumByte, false);
}

int J1939FrameList::position(int frame, int byteIndex) const {
  if (frame < 0 || frame >= static_cast<int>(Def_J1939.size())) return 0;
  const TFrame_J1939& f = Def_J1939[static_cast<std::size_t>(frame)];
  if (byteIndex < 0 || byteIndex >= f.NumByte) return 0;
  // Position is Offset_Start + byteIndex + 1. For a frame starting at offset 8, byte 0 is position
  // 9. The sum is capped at INT_MAX because offsets themselves are clamped near that limit.
  return static_cast<int>(std::min<long long>(static_cast<long long>(f.Offset_Start) + byteIndex + 1, INT_MAX));
}

// Scans the frames in order and returns the first whose range Offset_Start+1..Offset_Start+NumByte
// contains p. A frame with NumByte 0 or less has an empty range and is never matched.
std::optional<FrameByte> J1939FrameList::locate(int p) const {
  if (p < 1 || p > Num_MAX_Byte) return std::nullopt;
  for (std::size_t i = 0; i < Def_J1939.size(); ++i) {
    const TFrame_J1939& f = Def_J1939[i];
    if (f.Offset_Start < p && p <= static_cast<long long>(f.Offset_Start) + f.NumByte)
      return FrameByte{static_cast<int>(i), p - f.Offset_Start - 1};
  }
  return std::nullopt;
}

const std::filesystem::path& j1939FileFor(MapOrientation orientation, const ProjectFiles& files) {
  // Read requests map onto the transmit table's frames, and write requests onto the receive
  // table's frames.
  return fileOf(files, orientation == MapOrientation::Read ? ProjectFile::J1939Transmit : ProjectFile::J1939Receive);
}

J1939FrameList loadJ1939Frames(MapOrientation orientation, const std::filesystem::path& file) {
  J1939FrameList list;
  XmlFile xml = loadXmlFile(file, XmlTexts::Normalised, XmlLayout::Table);
  // A missing file is not an error: the list comes back empty with `error` unset.
  if (xml.status == XmlFile::Status::Missing) return list;
  if (!xml.ok()) {
    list.error = "The file " + displayPath(file) + " cannot be read: " + xml.error;
    return list;
  }
  list.error = readingNote(file, xml, "the frames listed are what could be read of it");
  // Offsets of absurd counts stay within int instead of wrapping around.
  long long offset = 0;
  auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  for (pugi::xml_node row : rowElements(xml.root())) {
    auto value = [&](const char* name) { return std::string(row.attribute(name).value()); };
    TFrame_J1939 f;
    if (orientation == MapOrientation::Write) {
      const std::string count = trim(value(attr::NumBytes));
      // Write requests read receive-table rows: a blank count means the whole 8-byte frame, and a
      // negative start byte is raised to 0.
      f.NumByte = count.empty() ? 8 : Text_To_Int(count, 0);
      f.firstByte = std::max(0, Text_To_Int(trim(value(attr::StartByte)), 0));
    } else {
      // Read requests read transmit-table rows, whose byte count column and Priority attribute
      // have different names.
      f.NumByte = Text_To_Int(trim(value(attr::NumByte)), 0);
      f.Description = "PRI: " + value(attr::Priority) + "; ";
    }
    f.Description += "DP: " + value(attr::DataPage) + "; " + "PGN: " + value(attr::PGN) + "; " +
                     "SA: " + value(attr::SourceAddress) + "; " + "(" + std::to_string(f.NumByte) + ")";
    f.dataPage = value(attr::DataPage);
    f.pgn = value(attr::PGN);
    f.sourceAddress = value(attr::SourceAddress);
    f.Offset_Start = clampInt(offset);
    offset = f.Offset_Start + static_cast<long long>(f.NumByte);
    list.Def_J1939.push_back(std::move(f));
  }
  list.Num_MAX_Byte = clampInt(offset);
  return list;
}

void ConfRegs806Model::show(const MapRequest& request) {
  // The order matters. `Type_Points` must be set and `rows_` rebuilt before
  // `Decode_String_Setting` runs, because the decode reads the kind and writes into existing rows.
  Show_Type = static_cast<int>(request.orientation);
  STR_SlaveID = request.slaveId;
  STR_Address = request.address;
  STR_Type = request.type;
  STR_NPoint = request.nPoint;
  STR_Conf_Points = request.map;
  // The same reading of the type as the request table's check.
  Type_Points = requestKind(
      request.orientation == MapOrientation::Write ? modbusWriteReq806Rules() : modbusReadReq806Rules(), STR_Type);
  // A point count that is not a number gives NB 0, which leads to the single empty row below.
  NB = Text_To_Int(STR_NPoint, 0);
  const int a = Text_To_Int(STR_Address, 0);
  rows_.clear();
  if (NB < 1) {
    rows_.push_back({});  // one empty row to type into
  } else {
    // No request has more points than this; a larger count typed into the
    // request table (which its validation rejects) must not exhaust memory.
    const int shown = std::min(NB, kMaxMapPoints);
    rows_.reserve(static_cast<std::size_t>(shown));
    for (int k = 0; k < shown; ++k)
      rows_.push_back({std::to_string(static_cast<long long>(a) + k), {kNoPosition, kNoPosition}});
  }
  Decode_String_Setting();
}

const std::string& ConfRegs806Model::cell(int gridRow, int col) const {
  const Row& r = row(gridRow);
  // Column 0 is the point address. Through `at`, a row or column outside the grid throws instead
  // of reading past the rows.
  return col == 0 ? r.point : r.cells.at(static_cast<std::size_t>(col - 1));
}

void ConfRegs806Model::setCell(int gridRow, int col, std::string text) {
  // Writes outside rows 1..rowCount or columns 1..2 are dropped silently, so the point column
  // cannot be edited.
  if (gridRow < 1 || gridRow > rowCount() || col < 1 || col > 2) return;
  rows_[static_cast<std::size_t>(gridRow - 1)].cells[static_cast<std::size_t>(col - 1)] = std::move(text);
}

int ConfRegs806Model::headerText(int col) const {
  static constexpr int kStatus[3] = {581, 584, 585};
  static constexpr int kRegisters[3] = {580, 582, 583};
  // There are header texts only for columns 0..2. Any other column gives -1.
  if (col < 0 || col > 2) return -1;
  return Type_Points == StatusMap ? kStatus[col] : kRegisters[col];
}

const std::vector<std::string>& ConfRegs806Model::columnItems(int col) const {
  // Both lists are built once and shared by every model. Bit cells offer "<None>" and 1..8, while
  // the others offer "<None>" and every position up to kMaxMapPosition.
  static const std::vector<std::string> positions = numberedItems(kMaxMapPosition, true);
  static const std::vector<std::string> bits = numberedItems(8, true);
  return isBitColumn(col) ? bits : positions;
}

void ConfRegs806Model::Decode_String_Setting() {
  // With NB of 1 or more, at most rowCount pairs are decoded, so `rows_[i]` always exists. With NB
  // below 1, the single empty row receives nothing.
  const auto pairs = decodeMapPairs(STR_Conf_Points, static_cast<MapKind>(Type_Points), NB < 1 ? 0 : rowCount());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    rows_[i].cells[0] = positionText(pairs[i][0]);
    rows_[i].cells[1] = positionText(pairs[i][1]);
  }
}

bool ConfRegs806Model::acceptsPosition(int gridRow, int col) const {
  if (gridRow < 1 || gridRow > rowCount()) return false;
  return Type_Points == StatusMap ? col == 1 : (col == 1 || col == 2);
}

bool ConfRegs806Model::importPosition(int gridRow, int col, int position) {
  // Positions below 1 are refused, so importing can never write "<None>".
  if (position < 1 || !acceptsPosition(gridRow, col)) return false;
  setCell(gridRow, col, std::to_string(position));
  return true;
}

std::optional<FrameByte> ConfRegs806Model::locateCell(const J1939FrameList& frames, int gridRow, int col) const {
  // A bit column holds a bit number rather than a position, so there is nothing to locate.
  if (gridRow < 1 || gridRow > rowCount() || col < 1 || col > 2 || isBitColumn(col)) return std::nullopt;
  const std::string text = trim(cell(gridRow, col));
  if (text.empty() || text == kNoPosition) return std::nullopt;
  // Text that is not a number becomes -1, which `locate` rejects like any position outside
  // 1..Num_MAX_Byte.
  return frames.locate(Text_To_Int(cell(gridRow, col), -1));
}

std::vector<std::array<std::string, 2>> ConfRegs806Model::positionCells() const {
  std::vector<std::array<std::string, 2>> out;
  out.reserve(rows_.size());
  // Only columns 1 and 2 are copied. The point column has no place in the map string.
  for (const Row& r : rows_) out.push_back(r.cells);
  return out;
}

}  // namespace tessaro
