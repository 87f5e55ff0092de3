/*
 * Holds the server SDO objects of the CANopen gateway, grouped under the frames of a J1939 table,
 * for both the read and the write window. load reads the frames first, then attaches each object
 * of the object file to the frame its NrPdo names, dropping objects whose frame is absent. The
 * chosen frame and object indexes steer Add, Modify, Delete and Copy, which all edit frames_.
 * buildDocument writes the objects back frame after frame, with NrPdo taken from list position.
 * checkServerSdo reuses load to report what the window would drop or refuse.
 */
#include "tables/canopen_server_sdo.hpp"

#include <set>
#include <utility>

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "shell/catalogue.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/texts.hpp"

namespace tessaro {

namespace {

// Attribute names of Byte[0]..Byte[3], shared by load and buildDocument so both use the same
// order.
const char* const kByteAttributes[4] = {attr::B1, attr::B2, attr::B3, attr::B4};

// The frames of the J1939 table, in row order (none when it is missing or
// unreadable).
std::vector<sdo::TJ1939_Frame> readFrames(const std::filesystem::path& file, bool transportProtocolSize) {
  // Data page, PGN and source address are kept as text. The size stays 8 unless the window asks
  // for transport-protocol sizes and TransportProtocol trims and upper-cases to "Y".
  std::vector<sdo::TJ1939_Frame> frames;
  XmlFile xml = loadXmlFile(file);
  if (!xml.ok()) return frames;
  for (pugi::xml_node row : rowElements(xml.root())) {
    sdo::TJ1939_Frame f;
    f.Data_Page = row.attribute(attr::DataPage).value();
    f.PGN = row.attribute(attr::PGN).value();
    f.Source_Address = row.attribute(attr::SourceAddress).value();
    f.Num_Byte = 8;
    if (transportProtocolSize && toUpperAscii(trim(row.attribute(attr::TransportProtocol).value())) == "Y")
      f.Num_Byte = Text_To_Int(row.attribute(attr::NumBytes).value(), 0);
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace

// Read window: objects attach to the J1939 receive table's frames, there is no send-on-write field
// (label -1), and transport-protocol frames take their NumBytes size.
const ServerSdoWindow& serverSdoReadWindow() {
  static const ServerSdoWindow w{kServerSdoRead,
                                 ProjectFile::CANopenServerSDORead,
                                 ProjectFile::J1939Receive,
                                 "DefineSDOServerRecJ1939",
                                 false,
                                 true,
                                 451,
                                 452,
                                 {453, 454, 455, 456, 457, 458, 459, 460, 461, 462, 463, 464},
                                 -1,
                                 {465, 466, 467, 468, 469, 470, 471},
                                 472,
                                 473,
                                 474};
  return w;
}

// Write window: frames come from the J1939 transmit table, objects carry Send_SDO, and every frame
// counts 8 bytes.
const ServerSdoWindow& serverSdoWriteWindow() {
  static const ServerSdoWindow w{kServerSdoWrite,
                                 ProjectFile::CANopenServerSDOWrite,
                                 ProjectFile::J1939Transmit,
                                 "DefineSDOServerTraJ1939",
                                 true,
                                 false,
                                 475,
                                 476,
                                 {477, 478, 479, 480, 481, 482, 483, 484, 485, 486, 487, 488},
                                 489,
                                 {490, 491, 492, 493, 494, 495, 496},
                                 497,
                                 498,
                                 499};
  return w;
}

// Any value other than the 2-byte and 1-byte items, out-of-range ones included, gives 4.
int bytesOfSize(int dimension) {
  if (dimension == kSize2Bytes) return 2;
  if (dimension == kSize1Bytes) return 1;
  return 4;
}

void fitBytesToSize(TSDO& sdo) {
  // Example: Dimension kSize2Bytes gives 2, so Byte[2] and Byte[3] become 0 while Byte[0] and
  // Byte[1] stay.
  for (int b = bytesOfSize(sdo.Dimension); b < 4; ++b) sdo.Byte[static_cast<std::size_t>(b)] = 0;
}

std::string frameListLine(const sdo::TJ1939_Frame& frame) {
  return frame.Data_Page + "\t" + frame.PGN + "\t" + frame.Source_Address;
}

std::string objectListLine(const TSDO& sdo) { return "Index : " + sdo.Index + "; Sub : " + sdo.SubIndex + ";"; }

ServerSdoModel::LoadResult ServerSdoModel::load(const ProjectFiles& files) {
  // Frames are read before the object file because each NrPdo is checked against their count; the
  // choice is cleared since earlier indexes may no longer fit.
  frames_ = readFrames(fileOf(files, window_.framesFile), window_.transportProtocolSize);
  frame_ = object_ = -1;
  LoadResult result;
  const std::filesystem::path& file = fileOf(files, window_.file);
  XmlFile xml = loadXmlFile(file, XmlTexts::Normalised, XmlLayout::Table);
  // A missing object file is not an error: the frames show with empty object lists.
  if (xml.status == XmlFile::Status::Missing) return result;
  if (!xml.ok()) {
    result.ok = false;
    result.message = "The file " + displayPath(file) + " cannot be read: " + xml.error;
    return result;
  }
  result.message = readingNote(file, xml, "the window shows what could be read of it");
  // Counts the file's row elements from 1, for the messages and droppedFileRows.
  int row = 0;
  for (pugi::xml_node node : rowElements(xml.root())) {
    ++row;
    // A missing attribute ends the load with ok false, and the objects attached so far stay in
    // frames_.
    auto attribute = [&](const char* name) -> std::optional<std::string> {
      pugi::xml_attribute a = node.attribute(name);
      if (!a) {
        result.ok = false;
        result.message = "The file " + displayPath(file) + " cannot be read completely: row " + std::to_string(row) +
                         " has no attribute \"" + name + "\".";
        return std::nullopt;
      }
      return std::string(a.value());
    };
    const auto nrPdo = attribute(attr::NrPdo);
    if (!nrPdo) return result;
    // NrPdo is 1-based, and text that does not parse becomes -1 and is dropped like an
    // out-of-range number. Example: with 3 frames, NrPdo 3 goes to frames_[2], while 0 or 4 is
    // dropped.
    const int k = Text_To_Int(*nrPdo, -1);
    if (k < 1 || k > static_cast<int>(frames_.size())) {
      ++result.droppedRows;
      result.droppedFileRows.push_back(row);
      continue;
    }
    TSDO sdo;
    const auto index = attribute(attr::Index);
    const auto subIndex = attribute(attr::SubIndex);
    const auto dimension = attribute(attr::Dimension);
    if (!index || !subIndex || !dimension) return result;
    sdo.Index = *index;
    sdo.SubIndex = *subIndex;
    sdo.Dimension = Text_To_Int(*dimension, 0);
    for (std::size_t b = 0; b < 4; ++b) {
      const auto v = attribute(kByteAttributes[b]);
      if (!v) return result;
      sdo.Byte[b] = Text_To_Int(*v, 0);
    }
    // Only the write window reads Send_SDO; the read window leaves Send_on_Write at 0.
    if (window_.sendOnWrite) {
      const auto v = attribute(attr::Send_SDO);
      if (!v) return result;
      sdo.Send_on_Write = Text_To_Int(*v, 0);
    }
    frames_[static_cast<std::size_t>(k) - 1].Lista_SDOs.push_back(std::move(sdo));
  }
  // problem keeps the message as it stood before the dropped-objects note, so checkServerSdo can
  // report drops per row instead.
  result.problem = result.message;
  if (result.droppedRows > 0) {
    const std::string table = fileOf(files, window_.framesFile).filename().string();
    if (!result.message.empty()) result.message += "\n";
    result.message += "The file " + displayPath(file) + " holds " + std::to_string(result.droppedRows) +
                      (result.droppedRows == 1 ? " object whose NrPdo names" : " objects whose NrPdo name") +
                      " no frame of " + table + " (it has " + std::to_string(frames_.size()) +
                      (frames_.size() == 1 ? " frame" : " frames") +
                      "). They are not shown, and OK writes the file without them.";
  }
  return result;
}

void ServerSdoModel::chooseFrame(int frame) {
  // An out-of-range frame clears the choice. In every case the object is cleared, since its index
  // belonged to the old frame's list.
  frame_ = frame >= 0 && frame < static_cast<int>(frames_.size()) ? frame : -1;
  object_ = -1;
}

void ServerSdoModel::chooseObject(int object) {
  const sdo::TJ1939_Frame* f = currentFrame();
  // An object index is kept only if it lies inside the current frame's list; without a chosen
  // frame it stays -1.
  object_ = f && object >= 0 && object < static_cast<int>(f->Lista_SDOs.size()) ? object : -1;
}

const sdo::TJ1939_Frame* ServerSdoModel::currentFrame() const {
  return frame_ >= 0 ? &frames_[static_cast<std::size_t>(frame_)] : nullptr;
}

const TSDO* ServerSdoModel::currentObject() const {
  const sdo::TJ1939_Frame* f = currentFrame();
  return f && object_ >= 0 ? &f->Lista_SDOs[static_cast<std::size_t>(object_)] : nullptr;
}

// Index must parse to 0x2000..0x5FFF and SubIndex to 0..255, and then no other object may hold the
// pair. Returns the window's text index for the first failing check.
std::optional<int> ServerSdoModel::checkFields(const TSDO& fields, int object, int frame) const {
  const int index = Text_To_Int(fields.Index, -1);
  if (index < 0x2000 || index > 0x5FFF) return window_.indexError;
  const int subindex = Text_To_Int(fields.SubIndex, -1);
  if (subindex < 0 || subindex > 255) return window_.subIndexError;
  if (Check_SDO_in_Use(index, subindex, object, frame)) return window_.usedError;
  return std::nullopt;
}

std::optional<int> ServerSdoModel::Add_SDO(const TSDO& fields) {
  if (frame_ < 0) return std::nullopt;
  // Passing -1, -1 excludes no object from the duplicate search, since no real position matches.
  if (auto refused = checkFields(fields, -1, -1)) return refused;
  TSDO sdo = fields;
  // The read window never stores a send-on-write value, whatever the fields hold.
  if (!window_.sendOnWrite) sdo.Send_on_Write = 0;
  frames_[static_cast<std::size_t>(frame_)].Lista_SDOs.push_back(std::move(sdo));
  return std::nullopt;
}

std::optional<int> ServerSdoModel::Modify_SDO(const TSDO& fields) {
  if (!currentObject()) return std::nullopt;
  // The edited object is excluded by its own position, so keeping its Index and SubIndex is
  // accepted.
  if (auto refused = checkFields(fields, object_, frame_)) return refused;
  TSDO sdo = fields;
  if (!window_.sendOnWrite) sdo.Send_on_Write = 0;
  frames_[static_cast<std::size_t>(frame_)].Lista_SDOs[static_cast<std::size_t>(object_)] = std::move(sdo);
  return std::nullopt;
}

void ServerSdoModel::Delete_SDO() {
  if (!currentObject()) return;
  auto& list = frames_[static_cast<std::size_t>(frame_)].Lista_SDOs;
  // Erasing shifts the later objects down, so the choice is cleared rather than left on a
  // neighbour.
  list.erase(list.begin() + object_);
  object_ = -1;
}

void ServerSdoModel::Copy_SDO() {
  // Without a chosen object the earlier buffer stays.
  if (const TSDO* o = currentObject()) copy_ = *o;
}

bool ServerSdoModel::Check_SDO_in_Use(int index, int subindex, int app_ind_MR, int app_ind_J1939) const {
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    const auto& list = frames_[f].Lista_SDOs;
    for (std::size_t o = 0; o < list.size(); ++o) {
      // Only the exact (frame, object) pair is skipped; -1 in either argument skips nothing.
      if (static_cast<int>(f) == app_ind_J1939 && static_cast<int>(o) == app_ind_MR) continue;
      // Values are compared after parsing, so "0x2000" and "8192" collide.
      if (Text_To_Int(list[o].Index, -1) == index && Text_To_Int(list[o].SubIndex, -1) == subindex) return true;
    }
  }
  return false;
}

void ServerSdoModel::buildDocument(pugi::xml_document& doc, ProductType type) const {
  pugi::xml_node root;
  // Without a version comment, doc is reset and a bare root is appended, so no earlier content
  // survives.
  if (typeOpensWindow(type, window_.window)) {
    root = startXmlDocument(doc, window_.rootName, versionComment(type));
  } else {
    doc.reset();
    root = doc.append_child(window_.rootName);
  }
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    for (const TSDO& sdo : frames_[f].Lista_SDOs) {
      pugi::xml_node row = root.append_child("row");
      // NrPdo comes from the frame's position, so the written file matches the current frame list
      // and dropped objects are gone.
      row.append_attribute(attr::NrPdo) = std::to_string(f + 1).c_str();
      row.append_attribute(attr::Index) = sdo.Index.c_str();
      row.append_attribute(attr::SubIndex) = sdo.SubIndex.c_str();
      row.append_attribute(attr::Dimension) = std::to_string(sdo.Dimension).c_str();
      for (std::size_t b = 0; b < 4; ++b)
        row.append_attribute(kByteAttributes[b]) = std::to_string(sdo.Byte[b]).c_str();
      if (window_.sendOnWrite) row.append_attribute(attr::Send_SDO) = std::to_string(sdo.Send_on_Write).c_str();
    }
  }
}

IoResult ServerSdoModel::save(const std::filesystem::path& file, ProductType type) const {
  pugi::xml_document doc;
  buildDocument(doc, type);
  return saveXmlFile(file, doc);
}

TableIssues checkServerSdo(const ServerSdoWindow& window, ProductType type, const ProjectFiles& files) {
  const std::string table = projectFileName(type, window.file);
  ServerSdoModel model(window);
  const ServerSdoModel::LoadResult loaded = model.load(files);
  // The note on dropped objects is added last, once the whole file was read.
  const std::string& problem = loaded.ok && loaded.droppedRows > 0 ? loaded.problem : loaded.message;
  // A read problem is reported alone at row 0 and stops the checks.
  if (!problem.empty()) return {TableIssue{table, 0, problem, {}}};
  TableIssues issues;
  const std::string frames = projectFileName(type, window.framesFile);
  for (int fileRow : loaded.droppedFileRows) {
    TableIssue gone{table,
                    fileRow,
                    "its NrPdo names no frame of " + frames + " (it has " + std::to_string(model.frames().size()) +
                        (model.frames().size() == 1 ? " frame" : " frames") +
                        "); the build leaves the object out, and the window's OK removes it",
                    {}};
    gone.warning = true;
    gone.attribute = attr::NrPdo;
    issues.push_back(std::move(gone));
  }
  // A default TextTable supplies the message texts for the window's text indexes.
  static const TextTable texts;
  // File rows are the objects frame after frame; a duplicate is reported at
  // its second occurrence.
  std::set<std::pair<int, int>> seen;
  int row = 0;
  for (const sdo::TJ1939_Frame& frame : model.frames()) {
    for (const TSDO& sdo : frame.Lista_SDOs) {
      // Example: two objects on frame 1 and one on frame 2 are rows 1, 2 and 3.
      ++row;
      std::optional<int> text;
      const int index = Text_To_Int(sdo.Index, -1);
      const int subindex = Text_To_Int(sdo.SubIndex, -1);
      // Same ranges and order as checkFields, but duplicates are found with a set of seen pairs:
      // the first occurrence passes and the second is reported.
      if (index < 0x2000 || index > 0x5FFF)
        text = window.indexError;
      else if (subindex < 0 || subindex > 255)
        text = window.subIndexError;
      else if (!seen.insert({index, subindex}).second)
        text = window.usedError;
      if (text) {
        issues.push_back({table, row, texts[*text], "Index " + sdo.Index + ", SubIndex " + sdo.SubIndex});
        // Only the first refused object is reported, after all dropped-object warnings.
        return issues;
      }
    }
  }
  return issues;
}

TableIssues checkServerSdoRead(ProductType type, const ProjectFiles& files) {
  return checkServerSdo(serverSdoReadWindow(), type, files);
}

TableIssues checkServerSdoWrite(ProductType type, const ProjectFiles& files) {
  return checkServerSdo(serverSdoWriteWindow(), type, files);
}

}  // namespace tessaro
