/*
 * Builds the EDS text of the CANopen gateway from the project's tables. writeEds first reads the
 * receive and transmit PDO tables and then the server SDO read and write tables, checking rows as
 * they are read. It then writes fixed sections and objects through the Eds builder. After those
 * come the communication, mapping and data objects of each PDO, and one variable entry per SDO
 * sub-index. Object numbers come from a PDO's position in its table, so the i-th receive PDO owns
 * 0x1400+i, 0x1600+i and 0x6000+i.
 */
#include "descriptors/eds_canopen.hpp"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/image_canopen.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::canopen {

namespace {

// One row of a PDO table: its 11-bit COB-ID and the count of one-byte entries it maps, at most 8.
struct Pdo {
  std::uint16_t cobId = 0;
  std::uint8_t dimension = 0;
};

// One sub-index of a server SDO object as it will be written; any quantity code other than 1 or 2
// is written as UNSIGNED32.
struct SdoSub {
  std::uint8_t sub = 0;
  std::uint8_t quantity = 0;  // size code: 0 four bytes, 1 two, 2 one
  bool readOnly = false;
  int readRow = 0;      // the row of the read file it came from; 0 for the write file
  bool merged = false;  // a row of the write file names the same object
};

// All sub-indices read for one Index, in the order their rows came; the list built by readSdos
// holds one record per Index.
struct SdoIndex {
  std::uint16_t index = 0;
  std::vector<SdoSub> subs;
};

// The mask keeps a value above 0xFFFF to its low 16 bits, so 0x11400 gives "1400".
std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFFu);
  return b;
}

// Zero-padded upper-case hex of the given width, e.g. (0x201, 8) gives "00000201".
std::string hexDigits(std::uint32_t v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// Reads one PDO table in row order; a row's position in the table becomes the PDO's number in
// every object derived from it.
std::vector<Pdo> readPdos(const ProjectSource& project, ProjectFile file) {
  const TableFile table = TableFile::open(project, projectFileName(kProductType, file));
  checkPdoRowCount(table);
  std::vector<Pdo> pdos;
  for (const RowFields& r : table.rows()) {
    Pdo p;
    // Kept to 16 bits, as the image keeps it. The window takes 0 to 2047; a
    // hand-edited identifier beyond would be written as a COB-ID no CAN
    // frame can have.
    p.cobId = static_cast<std::uint16_t>(r.integer(attr::COB_ID, 513));
    if (p.cobId > 0x7FF)
      r.fail(attr::COB_ID, quotedForMessage(r.text(attr::COB_ID)) + " is not from 0 to 2047 (an 11-bit identifier)");
    p.dimension = static_cast<std::uint8_t>(r.integer(attr::Dimension, 8));
    // Values above 8 are cut to 8, since a PDO carries at most 8 one-byte entries (64 bits).
    if (p.dimension > 8) p.dimension = 8;
    pdos.push_back(p);
  }
  return pdos;
}

// An object of the write file that the read file holds too is one object
// that can be read and written: its entry, where the read file's stands,
// becomes rw. Two sizes for one object cannot be described. Rows that repeat
// an object within one file stay as they are.
bool mergeIntoReadObject(SdoIndex& record, const RowFields& r, std::uint8_t sub, std::uint8_t quantity) {
  // Only entries from the read file (readRow non-zero) can take a write row, and the merged flag
  // lets each take at most one; a later write row for the same object falls through to false and
  // becomes a separate entry.
  for (SdoSub& s : record.subs) {
    if (s.readRow == 0 || s.merged || s.sub != sub) continue;
    // Differing Dimension codes are refused: a read row with 0 (four bytes) and a write row with 2
    // (one byte) for 0x2000 sub 1 fail here.
    if (s.quantity != quantity)
      r.fail(attr::Dimension,
             "Index 0x" + hex4(record.index) + ", SubIndex " + std::to_string(sub) + " is also row " +
                 std::to_string(s.readRow) + " of " + projectFileName(kProductType, ProjectFile::CANopenServerSDORead) +
                 " with Dimension " + std::to_string(s.quantity) + ", and one object cannot have two sizes");
    // The read entry keeps its place in the output and becomes rw; returning true tells the caller
    // not to add the write row.
    s.readOnly = false;
    s.merged = true;
    return true;
  }
  return false;
}

// The objects of the server SDO windows lie where the windows let them be
// made: Index 0x2000 to 0x5FFF, SubIndex 0 to 255. One beyond would stand
// on the gateway's own objects (a sub-index of [1000] beside its variable)
// or, cut to 16 or 8 bits, on another object, and the file would be refused.
std::uint16_t sdoIndex(const RowFields& r) {
  const std::int32_t index = r.strictInteger(attr::Index);
  if (index < 0x2000 || index > 0x5FFF)
    r.fail(attr::Index, quotedForMessage(r.text(attr::Index)) +
                            " is not from 0x2000 to 0x5FFF, where the server "
                            "SDO objects go");
  // The range check above makes this cast exact.
  return static_cast<std::uint16_t>(index);
}

std::uint8_t sdoSubIndex(const RowFields& r) {
  const std::int32_t sub = r.strictInteger(attr::SubIndex);
  // The check keeps the cast to one byte from folding 256 onto 0.
  if (sub < 0 || sub > 255) r.fail(attr::SubIndex, quotedForMessage(r.text(attr::SubIndex)) + " is not from 0 to 255");
  return static_cast<std::uint8_t>(sub);
}

// Appends the rows of one server SDO table to list, grouping them by Index in order of first
// appearance; readOnly true marks the read table, whose rows keep their row number for the
// size-conflict message.
void readSdos(const ProjectSource& project, ProjectFile file, bool readOnly, std::vector<SdoIndex>& list) {
  const TableFile table = TableFile::open(project, projectFileName(kProductType, file));
  for (const RowFields& r : table.rows()) {
    const std::uint16_t index = sdoIndex(r);
    const std::uint8_t sub = sdoSubIndex(r);
    const auto quantity = static_cast<std::uint8_t>(r.strictInteger(attr::Dimension));
    SdoIndex* record = nullptr;
    // Linear search; a new record is made only when none matched, so each Index has one record.
    for (SdoIndex& s : list)
      if (s.index == index) record = &s;
    // The pointer stays valid for this row; the next emplace_back can only happen on a later row.
    if (!record) record = &list.emplace_back(SdoIndex{index, {}});
    // Only write rows try to merge, so rows of the read file are never merged with one another.
    if (!readOnly && mergeIntoReadObject(*record, r, sub, quantity)) continue;
    // A write row stores readRow 0, which keeps it out of any later merge.
    record->subs.push_back({sub, quantity, readOnly, readOnly ? r.row() : 0, false});
  }
}

// Accumulates EDS text line by line with CR LF endings; callers choose the order of sections and
// take the result at the end.
class Eds {
 public:
  void line(const std::string& s) { text_ += s + "\r\n"; }
  void blank() { line(""); }
  void section(const std::string& name) { line("[" + name + "]"); }

  // A record or array header.
  void header(const std::string& name, unsigned subNumber, const std::string& parameter, const char* objectType) {
    section(name);
    // SubNumber must count the sub-index sections written after the header, sub0 included, because
    // checkObjects compares the two.
    line("SubNumber=" + std::to_string(subNumber));
    line("ParameterName=" + parameter);
    line("ObjectType=" + std::string(objectType));
    blank();
  }

  // A variable entry; an empty default gives no DefaultValue line.
  void variable(const std::string& name, const std::string& parameter, const char* dataType, const char* access,
                const std::string& defaultValue, int pdoMapping = 0, bool blankAfter = true) {
    section(name);
    line("ParameterName=" + parameter);
    line("ObjectType=0x07");
    line("DataType=" + std::string(dataType));
    line("AccessType=" + std::string(access));
    if (!defaultValue.empty()) line("DefaultValue=" + defaultValue);
    line("PDOMapping=" + std::to_string(pdoMapping));
    if (blankAfter) blank();
  }

  // Moves the text out and leaves the builder with a moved-from string, so the result is taken
  // once.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Builds a ParameterName: with firstWithoutNumber the first object (i 0) gets the bare name and
// the next gets " 2"; otherwise numbering starts at " 1".
std::string numbered(const char* name, std::size_t i, bool firstWithoutNumber) {
  if (i == 0 && firstWithoutNumber) return name;
  return std::string(name) + " " + std::to_string(i + 1);
}

// The communication and mapping objects of one kind of PDO.
void pdoObjects(Eds& e, const std::vector<Pdo>& pdos, bool transmit) {
  for (std::size_t i = 0; i < pdos.size(); ++i) {
    // All communication objects come first, at 0x1800+i for transmit and 0x1400+i for receive; the
    // second loop then writes the mapping objects.
    const std::string s = hex4((transmit ? 0x1800u : 0x1400u) + static_cast<unsigned>(i));
    // SubNumber 4 matches sub0 to sub3 written next, and sub0's default 0x03 names the highest of
    // them.
    e.header(s, 4,
             numbered(transmit ? "Transmit PDO Communication Parameter" : "Receive PDO Communication Parameter", i,
                      !transmit),
             "0x09");
    e.variable(s + "sub0", "Number of Entries", "0x0005", "ro", "0x03");
    // A transmit COB-ID gets a leading 4 before seven digits, setting bit 30: cobId 0x181 gives
    // 0x40000181. A receive COB-ID is eight plain digits, so 0x201 gives 0x00000201. Both fit
    // because cobId is at most 0x7FF.
    e.variable(s + "sub1", "COB-ID", "0x0007", "rw",
               transmit ? "0x4" + hexDigits(pdos[i].cobId, 7) : "0x" + hexDigits(pdos[i].cobId, 8));
    e.variable(s + "sub2", "Transmission Type", "0x0005", "rw", "0xFE");
    e.variable(s + "sub3", "Inhibit Time", "0x0006", "rw", "0x0");
  }
  for (std::size_t i = 0; i < pdos.size(); ++i) {
    const unsigned d = pdos[i].dimension;
    const std::string s = hex4((transmit ? 0x1A00u : 0x1600u) + static_cast<unsigned>(i));
    // One entry per mapped byte plus sub0, so a PDO of dimension 8 has SubNumber 9.
    e.header(s, d + 1,
             numbered(transmit ? "Transmit PDO Mapping Parameter" : "Receive PDO Mapping Parameter", i, !transmit),
             "0x09");
    // d is at most 8, so "0x0" followed by one decimal digit is a correct hex number.
    e.variable(s + "sub0", "Number of Entries", "0x0005", "ro", "0x0" + std::to_string(d));
    const std::uint32_t object = (transmit ? 0x6050u : 0x6000u) + static_cast<std::uint32_t>(i);
    // Each entry maps sub-index k of the PDO's data object with 8 bits: the first entry of the
    // third receive PDO is 0x60020108.
    for (unsigned k = 1; k <= d; ++k)
      e.variable(s + "sub" + std::to_string(k), "Mapping Entry " + std::to_string(k), "0x0007", "ro",
                 "0x" + hexDigits(object << 16 | k << 8 | 8u, 8));
  }
}

// The data objects the PDOs map.
void pdoData(Eds& e, const std::vector<Pdo>& pdos, bool transmit) {
  // Ten letters per kind, one per PDO position: the entries of the first receive PDO are named b1,
  // b2 and so on.
  static const char kReceiveLetters[] = "bcdefghjki";
  static const char kTransmitLetters[] = "lmnopqrstu";
  for (std::size_t i = 0; i < pdos.size(); ++i) {
    const unsigned d = pdos[i].dimension;
    const std::string s = hex4((transmit ? 0x6050u : 0x6000u) + static_cast<unsigned>(i));
    e.header(s, d + 1, (transmit ? "TPDO" : "RPDO") + std::to_string(i + 1), "0x08");
    e.variable(s + "sub0", "Number of Entries", "0x0005", transmit ? "rw" : "ro", "0x" + std::to_string(d));
    const char letter = (transmit ? kTransmitLetters : kReceiveLetters)[i];
    for (unsigned k = 1; k <= d; ++k)
      e.variable(s + "sub" + std::to_string(k), std::string(1, letter) + std::to_string(k), "0x0005",
                 transmit ? "rwr" : "rww", "0x0", 1);
  }
}

}  // namespace

std::string writeEds(const ProjectSource& project) {
  // All four tables are read before any text is built, so a rejected row stops the build with
  // nothing written.
  const std::vector<Pdo> rx = readPdos(project, ProjectFile::CANopenRPDO);
  const std::vector<Pdo> tx = readPdos(project, ProjectFile::CANopenTPDO);
  std::vector<SdoIndex> sdos;
  // The read file must go first: the write pass merges only into entries already in sdos.
  readSdos(project, ProjectFile::CANopenServerSDORead, true, sdos);
  readSdos(project, ProjectFile::CANopenServerSDOWrite, false, sdos);

  Eds e;
  // FileInfo and DeviceInfo are fixed text apart from the author, vendor and PDO counts.
  e.section("FileInfo");
  for (const char* l : {"FileName=s1.eds", "FileVersion=1", "FileRevision=0", "EDSVersion=4.0",
                        "Description=Example for CANopen Library.", "CreationTime=12:09PM", "CreationDate=08-15-2005"})
    e.line(l);
  e.line(std::string("CreatedBy=") + kEdsContact);
  e.line("ModificationTime=12:01PM");
  e.line("ModificationDate=12-09-2013");
  e.line(std::string("ModifiedBy=") + kEdsContact);
  e.blank();

  e.section("DeviceInfo");
  e.line(std::string("VendorName=") + kEdsVendorName);
  for (const char* l :
       {"VendorNumber=0x34", "ProductName=CANopen Library Example \"s1\"", "ProductNumber=0x80015",
        "RevisionNumber=0x0", "OrderCode=0564/1", "BaudRate_10=1", "BaudRate_20=1", "BaudRate_50=1", "BaudRate_125=1",
        "BaudRate_250=1", "BaudRate_500=1", "BaudRate_800=0", "BaudRate_1000=1", "DynamicChannelsSupported=0",
        "GroupMessaging=0", "LSS_Supported=0", "Granularity=0", "SimpleBootUpSlave=1", "SimpleBootUpMaster=0"})
    e.line(l);
  // These counts equal the number of communication objects written later, which checkDeviceInfo
  // compares.
  e.line("NrOfRXPDO=" + std::to_string(rx.size()));
  e.line("NrOfTXPDO=" + std::to_string(tx.size()));
  e.blank();

  e.section("Comments");
  e.line("Lines=0");
  e.blank();
  e.section("DummyUsage");
  // Writes Dummy0001 to Dummy0007, each set to 0.
  for (int k = 1; k <= 7; ++k) e.line("Dummy000" + std::to_string(k) + "=0");
  e.blank();

  e.section("MandatoryObjects");
  // Lists the three objects 0x1000, 0x1001 and 0x1018 whose sections follow below.
  for (const char* l : {"SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018"}) e.line(l);
  e.blank();

  e.section("OptionalObjects");
  // Five fixed optional objects plus three per PDO (communication, mapping and data): 2 receive
  // and 1 transmit PDOs give 14 entries, numbered 1 to 14.
  e.line("SupportedObjects=" + std::to_string(5 + 3 * rx.size() + 3 * tx.size()));
  for (const char* l : {"1=0x1005", "2=0x1006", "3=0x1008", "4=0x1017", "5=0x1280"}) e.line(l);
  // n continues after the fixed five; the lambda advances it across all six calls, so the order of
  // the calls sets the numbers.
  int n = 6;
  auto list = [&](unsigned base, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) e.line(std::to_string(n++) + "=0x" + hex4(base + static_cast<unsigned>(i)));
  };
  list(0x1400, rx.size());
  list(0x1600, rx.size());
  list(0x1800, tx.size());
  list(0x1A00, tx.size());
  list(0x6000, rx.size());
  list(0x6050, tx.size());
  e.blank();

  e.section("ManufacturerObjects");
  e.line("SupportedObjects=0");
  e.blank();

  e.variable("1000", "Device Type", "0x0007", "const", "0x0000000");
  e.variable("1001", "Error Register", "0x0005", "ro", "0x00");
  e.variable("1005", "COB-ID SYNC", "0x0007", "rw", "0x80000080");
  e.variable("1006", "Communication Cycle Period", "0x0007", "rw", "0x00000000");
  e.variable("1008", "Manufacturer Device Name", "0x0009", "const", "s1");
  e.variable("1017", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");

  // SubNumber 5 counts sub0 to sub4, and sub0's default 4 is the highest sub-index; the empty
  // defaults leave those entries without a DefaultValue line.
  e.header("1018", 5, "Identity Object", "0x09");
  e.variable("1018sub0", "number of entries", "0x0005", "ro", "0x4");
  e.variable("1018sub1", "Vendor Id", "0x0007", "ro", "");
  e.variable("1018sub2", "Product Code", "0x0007", "ro", "");
  e.variable("1018sub3", "Revision number", "0x0007", "ro", "");
  e.variable("1018sub4", "Serial number", "0x0007", "ro", "");

  e.header("1280", 4, "Client SDO Parameter 1", "0x09");
  e.variable("1280sub0", "Number of Entries", "0x0005", "ro", "0x03");
  e.variable("1280sub1", "COB-ID Client -> Server", "0x0007", "rw", "");
  e.variable("1280sub2", "COB-ID Server -> Client", "0x0007", "rw", "");
  e.variable("1280sub3", "Node ID of the SDO Server", "0x0005", "rw", "", 0, false);

  // All communication and mapping objects are written first, receive before transmit, then the
  // data objects.
  pdoObjects(e, rx, false);
  pdoObjects(e, tx, true);
  pdoData(e, rx, false);
  pdoData(e, tx, true);

  // One variable entry per SDO sub-index, named by the Index in four hex digits, then "sub", then
  // the sub-index in decimal; no section is written for the Index itself.
  for (const SdoIndex& s : sdos) {
    for (const SdoSub& sub : s.subs) {
      e.section(hex4(s.index) + "sub" + std::to_string(sub.sub));
      e.line("ParameterName=Application Variable");
      e.line("ObjectType=0x7");
      // The size code picks the type, with its full unsigned range as limits and 0 as default.
      if (sub.quantity == 2) {
        for (const char* l : {"DataType=0x0005", "LowLimit=0x00", "HighLimit=0xFF", "DefaultValue=0x00"}) e.line(l);
      } else if (sub.quantity == 1) {
        for (const char* l : {"DataType=0x0006", "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000"})
          e.line(l);
      } else {
        for (const char* l :
             {"DataType=0x0007", "LowLimit=0x00000000", "HighLimit=0xFFFFFFFF", "DefaultValue=0x00000000"})
          e.line(l);
      }
      // rw marks an entry that came from the write file, or a read entry a write row merged into.
      e.line(sub.readOnly ? "AccessType=ro" : "AccessType=rw");
      e.line("PDOMapping=0");
      e.blank();
    }
  }
  e.blank();
  return e.take();
}

}  // namespace tessaro::canopen
