/*
 * Loads, checks and saves the fixed J1939 frame tables of the CANopen SDO client and node guarding
 * windows, plus the node guarding node table. A ServiceFrameSet record gives each frame table its
 * file, root name, the rows that carry a priority, the data-page choices and the message text
 * indexes. loadServiceFrames starts from defaults and replaces each frame it can read;
 * serviceFramesDocument writes every frame back, and validateServiceFrames checks PGN and source
 * address ranges. The check functions reuse the loaders and stop at the first problem, which they
 * report against the file.
 */
#include "tables/canopen_services.hpp"

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "shell/catalogue.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// One row is written per frame, read or defaulted; a frame whose set asks no priority is written
// with priority 0.
std::string frameDocument(const char* rootName, bool comment, ProductType type, const ServiceFrameSet& set,
                          const ServiceFrames& frames) {
  pugi::xml_document doc;
  pugi::xml_node root;
  if (comment) {
    root = startXmlDocument(doc, rootName, versionComment(type));
  } else {
    root = doc.append_child(rootName);
  }
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    const ServiceFrame& f = frames[k];
    pugi::xml_node row = root.append_child("row");
    row.append_attribute(attr::Priority) = std::to_string(set.priorityAsked[k] ? f.priority : 0).c_str();
    row.append_attribute(attr::DataPage) = std::to_string(f.dataPage).c_str();
    row.append_attribute(attr::PGN) = f.pgn.c_str();
    row.append_attribute(attr::SA) = f.sa.c_str();
    row.append_attribute(attr::Mnemonic) = f.mnemonic.c_str();
  }
  return serializeXml(doc);
}

// Frame k of the file, or nullopt when anything of it cannot be read.
std::optional<ServiceFrame> readFrame(const ServiceFrameSet& set, pugi::xml_node row, std::size_t k) {
  // A missing row or any missing attribute rejects the whole frame, so the caller keeps that
  // frame's defaults.
  if (!row) return std::nullopt;
  for (const char* a : {attr::Priority, attr::DataPage, attr::PGN, attr::SA, attr::Mnemonic})
    if (!row.attribute(a)) return std::nullopt;
  ServiceFrame f;
  // The request rows of the SDO client carry a priority that is not read back.
  if (set.priorityAsked[k]) {
    // Priority and data page are item indexes into their drop-downs, so they must parse strictly
    // and lie inside the list. Example: data page 2 is refused for the SDO client, which has two
    // items, but accepted for node guarding, which has eight.
    const auto p = textToIntStrict(row.attribute(attr::Priority).value());
    if (!p || *p < 0 || *p >= static_cast<int>(priorityItems().size())) return std::nullopt;
    f.priority = *p;
  }
  const auto dp = textToIntStrict(row.attribute(attr::DataPage).value());
  if (!dp || *dp < 0 || *dp >= static_cast<int>(set.dataPageItems.size())) return std::nullopt;
  f.dataPage = *dp;
  f.pgn = row.attribute(attr::PGN).value();
  f.sa = row.attribute(attr::SA).value();
  f.mnemonic = row.attribute(attr::Mnemonic).value();
  return f;
}

}  // namespace

// SDO client: only the second and fifth frames ask for a priority, and the data page is item 0 or
// 1.
const ServiceFrameSet& clientSdoFrames() {
  static const ServiceFrameSet set{ProjectFile::CANopenClientSDO,
                                   "J1939_Frames_SDOClient",
                                   {false, true, false, false, true},
                                   {"0", "1"},
                                   {381, 382, 383, 384, 385},
                                   "",
                                   "_",
                                   {"Req_Read", "Res_Read", "Req_Write1", "Req_Write2", "Res_Write"},
                                   386,
                                   387,
                                   388,
                                   389,
                                   390,
                                   393};
  return set;
}

// Node guarding: every frame asks for a priority, and the data page has eight items.
const ServiceFrameSet& nodeGuardFrames() {
  static const ServiceFrameSet set{ProjectFile::CANopenNGJ1939Frames,
                                   "NG_J1939_Frames",
                                   {true, true, true, true, true},
                                   {"0", "1", "2", "3", "4", "5", "6", "7"},
                                   {-1, -1, -1, -1, -1},
                                   "NG_J1939_",
                                   "",
                                   {"1", "2", "3", "4", "5"},
                                   412,
                                   413,
                                   414,
                                   415,
                                   416,
                                   423};
  return set;
}

ServiceFrames defaultServiceFrames() {
  ServiceFrames frames;
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    // Frame k+1 gets PGN "0x000" and SA "0x0" followed by its number; for example frame 3 gets
    // 0x0003 and 0x03.
    frames[k].pgn = "0x000" + std::to_string(k + 1);
    frames[k].sa = "0x0" + std::to_string(k + 1);
  }
  return frames;
}

ServiceFramesLoad loadServiceFrames(const ServiceFrameSet& set, const std::filesystem::path& file) {
  ServiceFramesLoad result;
  result.frames = defaultServiceFrames();
  XmlFile xml = loadXmlFile(file, XmlTexts::Normalised, XmlLayout::Table);
  // A missing file is not reported: every frame keeps its default, and defaulted stays empty.
  if (xml.status == XmlFile::Status::Missing) return result;
  const pugi::xml_node root = xml.root();
  // A file that fails to parse or has another root name gives no rows, so every frame is defaulted
  // and listed.
  const std::vector<pugi::xml_node> rows =
      xml.ok() && std::string_view(root.name()) == set.rootName ? rowElements(root) : std::vector<pugi::xml_node>();
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    const pugi::xml_node row = k < rows.size() ? rows[k] : pugi::xml_node();
    if (auto f = readFrame(set, row, k))
      result.frames[k] = std::move(*f);
    else
      result.defaulted.push_back(static_cast<int>(k) + 1);
  }
  result.message = readingNote(file, xml, "the window shows what could be read of it");
  if (!result.defaulted.empty()) {
    if (!result.message.empty()) result.message += "\n";
    std::string list;
    // Frame numbers are 1-based and joined by commas, for example "2, 5".
    for (int k : result.defaulted) list += (list.empty() ? "" : ", ") + std::to_string(k);
    result.message += "The file " + displayPath(file) + " could not give frame" +
                      (result.defaulted.size() == 1 ? " " : "s ") + list + (xml.ok() ? "" : " (" + xml.error + ")") +
                      ": the row is missing or one of its values cannot be read. " +
                      (result.defaulted.size() == 1 ? "It shows its defaults" : "They show their defaults") +
                      ", and OK writes those.";
  }
  return result;
}

std::string serviceFramesDocument(const ServiceFrameSet& set, const ServiceFrames& frames, ProductType type) {
  // Any set other than the SDO client takes the node guarding window for the version-comment
  // decision.
  const bool comment = typeOpensWindow(type, set.file == ProjectFile::CANopenClientSDO ? kClientSdo : kNodeGuard);
  return frameDocument(set.rootName, comment, type, set, frames);
}

std::optional<std::string> validateServiceFrames(const ServiceFrameSet& set, const ServiceFrames& frames,
                                                 const TextTable& texts) {
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    // Each frame has two consecutive message texts from firstErrorText, PGN then SA; for example
    // frame 3 (k = 2) uses firstErrorText + 4 and + 5.
    const int text = set.firstErrorText + 2 * static_cast<int>(k);
    // The PGN must be 0..0xFFFF and the source address 0..253; the first bad value ends the check.
    if (!cellInRange(frames[k].pgn, -1, 0, 0xFFFF)) return texts[text];
    if (!cellInRange(frames[k].sa, -1, 0, 253)) return texts[text + 1];
  }
  return std::nullopt;
}

TableSchema nodeTableSchema(ProductType type) {
  TableSchema s;
  s.window = kNodeGuard;
  s.file = ProjectFile::CANopenNodeGuard;
  s.rootName = "Node_Guarding";
  s.rootByName = true;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = kMaxGuardedNodes + 1;
  s.columns = {rowNumberColumn(406, 40), textColumn(attr::NodeID, 407, 110), textColumn(attr::GuardTime, 408, 110),
               textColumn(attr::LifeTimeFactor, 409, 120), textColumn(attr::Mnemonic, 410, 200)};
  s.keyColumn = nodeguard::NodeID;
  s.extent = TableExtent::UpToFirstEmptyKey;
  s.captionText = 403;
  s.descriptionText = 404;
  s.okText = 417;
  s.cancelText = 418;
  s.errorPrefixText = 419;
  s.clientWidth = 635;
  s.clientHeight = 495;
  return s;
}

std::optional<ValidationError> validateNodeTable(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = nodeTableSchema(type);
  using namespace nodeguard;
  // NodeID must be 1..127, guard time 1..65535 and life time factor 1..255; the first failure is
  // returned.
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, NodeID), -1, 1, 127)) return rowError(schema, texts, r, NodeID, 420);
    if (!cellInRange(grid.cell(r, GuardTime), -1, 1, 65535)) return rowError(schema, texts, r, GuardTime, 421);
    if (!cellInRange(grid.cell(r, LifeTimeFactor), -1, 1, 255)) return rowError(schema, texts, r, LifeTimeFactor, 422);
  }
  return std::nullopt;
}

IoResult saveClientSdo(const ServiceFrames& frames, ProductType type, const ProjectFiles& files) {
  const ServiceFrameSet& set = clientSdoFrames();
  return writeFileAtomic(fileOf(files, set.file), serviceFramesDocument(set, frames, type));
}

IoResult saveNodeGuard(const TableGrid& nodes, const ServiceFrames& frames, ProductType type,
                       const ProjectFiles& files) {
  const TableSchema schema = nodeTableSchema(type);
  pugi::xml_document doc;
  buildTableDocument(schema, nodes, type, doc);
  // Both texts are built before anything is written, so a failure while building leaves both files
  // untouched.
  const std::string nodeText = serializeXml(doc);
  const ServiceFrameSet& set = nodeGuardFrames();
  const std::string frameText = serviceFramesDocument(set, frames, type);
  // Both files go through one writeFilesAtomic call, node table first.
  return writeFilesAtomic({{fileOf(files, schema.file), nodeText}, {fileOf(files, set.file), frameText}});
}

namespace {

const TextTable& englishTexts() {
  static const TextTable texts;
  return texts;
}

TableIssues checkFrames(const ServiceFrameSet& set, ProductType type, const ProjectFiles& files) {
  const std::string table = projectFileName(type, set.file);
  const ServiceFramesLoad loaded = loadServiceFrames(set, fileOf(files, set.file));
  // Any loading note, defaulted frames included, is reported alone and ends the check.
  if (!loaded.message.empty()) return {TableIssue{table, 0, loaded.message, {}}};
  if (auto e = validateServiceFrames(set, loaded.frames, englishTexts())) return {TableIssue{table, 0, *e, {}}};
  return {};
}

}  // namespace

TableIssues checkClientSdo(ProductType type, const ProjectFiles& files) {
  return checkFrames(clientSdoFrames(), type, files);
}

TableIssues checkNodeGuard(ProductType type, const ProjectFiles& files) {
  const TableSchema schema = nodeTableSchema(type);
  const std::string table = projectFileName(type, schema.file);
  TableGrid grid(schema);
  const TableLoadResult loaded = loadTable(schema, fileOf(files, schema.file), grid);
  if (!loaded.message.empty()) return {TableIssue{table, 0, loaded.message, {}}};
  // The node table is checked first, and the frames are checked only when it loads and validates
  // cleanly.
  if (auto e = validateNodeTable(grid, englishTexts(), type)) return {TableIssue{table, e->row, e->message, {}}};
  return checkFrames(nodeGuardFrames(), type, files);
}

}  // namespace tessaro
