/*
 * Computes the PROFIBUS module layout of a project and writes its GSD file from it. computeSizes
 * reads the ParGen settings and the J1939 receive and transmit tables and turns them into a Sizes
 * record: either one module per frame or data packed into 64-byte modules, with status modules
 * when the status option is set. writeGsd calls computeSizes first and then writes a fixed
 * template into a Text buffer, filling in the length keywords, the module list and the slot list
 * from that record. gsdRefusal runs the same computation without writing anything, so that a
 * project which cannot be described is refused before a file name is asked for.
 */
#include "descriptors/gsd_writer.hpp"

#include "compiler/build_error.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::gsd {

namespace {

std::string file(ProjectFile f) { return projectFileName(kProductType, f); }

// Rounds up to whole 64-byte modules, e.g. 130 bytes gives (130 + 63) / 64 = 3.
int ceilDiv64(int bytes) { return (bytes + 63) / 64; }

// Input or output modules packed into 64 bytes each.
void packed(std::vector<Module>& modules, bool input, int bytes, int count) {
  // Zero bytes add no module, which matches a count of 0 from ceilDiv64.
  if (bytes < 1) return;
  // The first count - 1 modules are full, and the last takes the remainder. For example, 130 bytes
  // and count 3 give 64, 64 and 2. The remainder is 1 to 64 only when count equals
  // ceilDiv64(bytes).
  for (int i = 0; i < count - 1; ++i) modules.push_back({input, 64});
  modules.push_back({input, bytes - 64 * (count - 1)});
}

// Accumulates the file text, ending every line with CR LF.
class Text {
 public:
  void line(const std::string& s = {}) { out_ += s + "\r\n"; }
  void blanks(int n) {
    for (int i = 0; i < n; ++i) line();
  }
  // Three comment lines of one length and a blank.
  void block(const std::string& title, std::size_t width) {
    // The rule line is ';' plus width - 1 '=' signs, so it is exactly width characters long.
    const std::string rule = ";" + std::string(width - 1, '=');
    std::string head = ";==== " + title + " ";
    // Pads the title line with '=' up to width. A title too long for the width is left unpadded
    // instead of being cut.
    head += std::string(width > head.size() ? width - head.size() : 0, '=');
    line(rule);
    line(head);
    line(rule);
    line();
  }
  // A line of the banner's frame: ";*", the text, blanks, "*"; 85 wide.
  void framed(const std::string& s = {}) {
    std::string l = ";* " + s;
    // Pads to 84 characters so that the closing '*' lands in column 85. Longer text is not padded
    // and pushes the '*' further right.
    l += std::string(l.size() < 84 ? 84 - l.size() : 0, ' ');
    line(l + "*");
  }
  // Moves the buffer out, leaving the Text empty.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Two upper-case hexadecimal digits of 0..255.
std::string hex2(int v) {
  static const char digits[] = "0123456789ABCDEF";
  // Only the low eight bits of v are used. Callers stay in range because bytes - 1 is 0..63 and
  // module numbers are at most 255.
  return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

}  // namespace

std::string gsdRefusal(const ProjectSource& project, const TextTable& texts) {
  // Without the communication settings file there is nothing to compute, so the caller gets text
  // 714.
  if (project.read(file(ProjectFile::ParGen)).status == SourceFile::Status::Missing) return texts[714];
  // Reuses computeSizes only for its checks. Any BuildError message becomes the refusal, and an
  // empty string means the file can be written.
  try {
    computeSizes(project);
  } catch (const BuildError& e) {
    return e.what();
  }
  return {};
}

Sizes computeSizes(const ProjectSource& project) {
  Sizes z;
  const SettingsFile settings = SettingsFile::open(project, file(ProjectFile::ParGen));
  // Both options are on only when the setting is exactly 1. A missing key defaults to 0 (off).
  z.modulePerFrame = settings.integer("Profi_Module", 0) == 1;
  z.statusBytes = settings.integer("Profi_Send_J1939", 0) == 1;

  const TableFile receive = TableFile::open(project, file(ProjectFile::J1939Receive));
  std::vector<int> rows;  // the receive row of each b[i], for messages
  for (const RowFields& r : receive.rows()) {
    // A frame flagged for the transport protocol carries NumBytes (0 when absent). Every other
    // frame counts as a plain 8-byte frame.
    const int b = r.flagUpper(attr::TransportProtocol) ? r.integer(attr::NumBytes, 0) : 8;
    // Values outside 0..65535 are reported through the row's fail, naming the NumBytes field of
    // that row.
    if (b < 0 || b > 0xFFFF)
      r.fail(attr::NumBytes, std::to_string(b) + " is not a number of bytes a frame can hold (0 to 65535)");
    z.receiveBytes.push_back(b);
    // Remembers the table row of each frame so that a later error can point at the row that caused
    // it.
    rows.push_back(r.row());
  }
  const TableFile transmit = TableFile::open(project, file(ProjectFile::J1939Transmit));
  z.transmitFrames = static_cast<int>(transmit.rows().size());

  for (int b : z.receiveBytes) z.in += b;
  z.out = 8 * z.transmitFrames;
  // One status bit per transmit frame, rounded up to bytes: 10 frames give (10 + 7) / 8 = 2 bytes.
  z.st = z.statusBytes ? (z.transmitFrames + 7) / 8 : 0;

  if (z.modulePerFrame) {
    // A status module has one bit per transmit frame; without one it would
    // have no length.
    if (z.statusBytes && z.transmitFrames == 0)
      throw BuildError(file(ProjectFile::J1939Transmit), 0, "",
                       "\"Send J1939 Frames with PROFIBUS\" adds a status module of one bit per transmit frame, "
                       "and there is no transmit frame. Add a transmit frame or clear the option.");
    // Each receive frame becomes its own input module, so a frame of 0 bytes (allowed above) or of
    // more than 64 bytes is rejected here.
    for (std::size_t i = 0; i < z.receiveBytes.size(); ++i) {
      const int b = z.receiveBytes[i];
      if (b < 1 || b > 64)
        throw BuildError(
            receive.name(), rows[i], attr::NumBytes,
            "a module for this frame would hold " + std::to_string(b) + " bytes; a PROFIBUS module holds 1 to 64");
      z.modules.push_back({true, b});
    }
    // The order of modules is: receive frames, input status, transmit frames of 8 bytes each,
    // output status. Example: frames of 8 and 20 bytes, 10 transmit frames and status on give in
    // 8, in 20, in 2, ten × out 8, out 2. The results are maxModule 14, maxInputLen 30,
    // maxOutputLen 82 and maxDataLen 112.
    if (z.statusBytes) z.modules.push_back({true, z.st});
    for (int i = 0; i < z.transmitFrames; ++i) z.modules.push_back({false, 8});
    if (z.statusBytes) z.modules.push_back({false, z.st});
    z.nIn = static_cast<int>(z.receiveBytes.size());
    z.nOut = z.transmitFrames;
    // Equals the number of modules pushed above: one per receive frame, one per transmit frame,
    // and two status modules when the status option is set.
    z.maxModule = z.nIn + z.nOut + (z.statusBytes ? 2 : 0);
    z.maxInputLen = z.in + z.st;
    z.maxOutputLen = z.out + z.st;
    z.maxDataLen = z.in + z.out + 2 * z.st;
  } else {
    // In packed mode the status bytes join the data before the totals are split. With the same
    // frames, in = 28 + 2 = 30 and out = 80 + 2 = 82, giving modules in 30, out 64 and out 18.
    z.in += z.st;
    z.out += z.st;
    z.nIn = ceilDiv64(z.in);
    z.nOut = ceilDiv64(z.out);
    packed(z.modules, true, z.in, z.nIn);
    packed(z.modules, false, z.out, z.nOut);
    z.maxModule = z.nIn + z.nOut;
    z.maxInputLen = z.in;
    z.maxOutputLen = z.out;
    z.maxDataLen = z.in + z.out;
  }
  // Module numbers are written as two hex digits and slot numbers run to maxModule, so more than
  // 255 modules is refused.
  if (z.modules.size() > 255)
    throw BuildError(
        "", 0, "",
        "the project needs " + std::to_string(z.modules.size()) + " PROFIBUS modules; a GSD file numbers at most 255");
  return z;
}

std::string writeGsd(const ProjectSource& project) {
  // Computing the sizes first means a project that cannot be described throws before any text is
  // produced.
  const Sizes z = computeSizes(project);
  Text t;

  // Banner.
  t.line(";");
  t.line(";*********************** J1939 / PROFIBUS Slave - Converter *************************");
  t.framed();
  t.framed("Vendor:         Tarvex");
  t.framed("                Street and number");
  t.framed("                Postcode City, Country");
  t.framed("                Tel.:   +00 000 0000000");
  t.framed("                Fax:    +00 000 0000000");
  t.framed("                E-mail: info@example.com");
  t.framed();
  t.framed("Function:       J1939 / PROFIBUS Slave - Converter");
  t.framed("Order Number : HD40809-A1");
  t.framed();
  t.line(";" + std::string(84, '*'));
  t.blanks(2);

  t.line("#Profibus_DP");
  t.blanks(2);

  t.block("Prm-Text-Def-List", 85);
  t.line("PrmText=1");
  t.line("Text(0)=\"disable\"");
  t.line("Text(1)=\"enable\"");
  t.line("EndPrmText");
  t.line();
  t.line("PrmText  = 2");
  t.line("Text(0)  = \"clock up\"");
  t.line("Text(1)  = \"clock down\"");
  t.line("EndPrmText");
  t.line();
  t.line("PrmText  = 3");
  // Writes Text(1) to Text(5) with the values 10 to 50.
  for (int i = 1; i <= 5; ++i) t.line("Text(" + std::to_string(i) + ")  = \"" + std::to_string(10 * i) + "\"");
  t.line("EndPrmText");
  t.blanks(2);

  t.block("Ext-User-Prm-Data-Def-List", 86);
  struct Entry {
    const char* entry;
    const char* type;
    const char* reference;
  } const entries[] = {
      {"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", nullptr},
      {"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1"},
      {"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1"},
      {"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2"},
      {"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3"},
      {"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", nullptr},
      {"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", nullptr},
  };
  // Each parameter block is its entry line, its type line, an optional text reference and an end
  // line, followed by a blank.
  for (const Entry& e : entries) {
    t.line(e.entry);
    t.line(e.type);
    if (e.reference) t.line(e.reference);
    t.line("EndExtUserPrmData");
    t.line();
  }
  t.line();

  t.block("General DP Keywords", 86);
  for (const char* l : {"GSD_Revision = 5", "Vendor_Name = \"Tarvex\"", "Model_Name = \"HD40809\"",
                        "Revision = \"1.00\"", "Ident_Number = 0x6C4A", "Protocol_Ident = 0", "Station_Type = 0",
                        "FMS_supp = 0", "Hardware_Release = \"V1.00\"", "Software_Release = \"V1.00\"",
                        "Redundancy = 0", "Repeater_Ctrl_Sig = 2", "24V_Pins = 0"})
    t.line(l);
  t.blanks(2);

  t.block("Supported baudrates", 79);
  const char* rates[] = {"9.6", "19.2", "45.45", "93.75", "187.5", "500", "1.5M", "3M", "6M", "12M"};
  const char* tsdr[] = {"15", "15", "15", "15", "15", "15", "20", "35", "50", "95"};
  for (const char* r : rates) t.line(std::string(r) + "_supp = 1");
  t.line();
  // rates and tsdr are paired by index, and both hold 10 entries.
  for (std::size_t i = 0; i < 10; ++i) t.line(std::string("MaxTsdr_") + rates[i] + "=" + tsdr[i]);
  t.blanks(2);

  t.block("Slave specific values", 79);
  for (const char* l : {"OrderNumber=\"HD40809\"", "Slave_Family = 9@Tarvex@HD40809", "Implementation_Type = \"VPC3+\"",
                        "Info_Text=\"Tarvex: J1939 / PROFIBUS Slave - Converter\"", "Bitmap_Device = \"DPV0_1N\"",
                        "Bitmap_SF=\"DPV0_1S\""})
    t.line(l);
  t.line();
  for (const char* l :
       {"Freeze_Mode_supp=1", "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1", "Set_Slave_Add_supp=0"})
    t.line(l);
  t.line();
  t.line("Min_Slave_Intervall=6");
  t.line();
  t.line("Modular_Station=1");
  // These lengths come from computeSizes; everything else in this section is fixed.
  t.line("Max_Module=" + std::to_string(z.maxModule));
  t.line("Modul_Offset=1");
  t.line("Max_Input_Len=" + std::to_string(z.maxInputLen));
  t.line("Max_Output_Len=" + std::to_string(z.maxOutputLen));
  t.line("Max_Data_Len=" + std::to_string(z.maxDataLen));
  t.line("Max_Diag_Data_Len=18");
  t.line();
  t.line("WD_Base_1ms_supp = 1");
  t.line("Publisher_supp = 1");
  t.line();

  t.block("User-Prm-Data", 79);
  t.line("Max_User_Prm_Data_Len = 12");
  t.line("Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00");
  t.line();

  t.block("Modulstatus", 79);
  // Writes two diagnostic areas, each with the same three messages prefixed by its slot number.
  for (int slot = 1; slot <= 2; ++slot) {
    const std::string s = "Slot " + std::to_string(slot) + ": ";
    t.line(slot == 1 ? "Unit_Diag_Area = 24 - 25" : "Unit_Diag_Area = 26 - 27");
    t.line("Value(1)= \"" + s + "Module error\"");
    t.line("Value(2)= \"" + s + "Wrong module\"");
    t.line("Value(3)= \"" + s + "No module\"");
    t.line("Unit_Diag_Area_End");
  }
  t.blanks(2);

  t.block("Module-Definition-List", 79);
  int k = 0;
  for (const Module& m : z.modules) {
    ++k;
    // k is the 1-based module number. It appears in the name, and in the last byte as two hex
    // digits. The length byte is bytes - 1: a 20-byte input module numbered 2 ends in
    // 0x42,0x13,0x00,0x02.
    t.line(std::string("Module=\"") + (m.input ? "DI" : "DO") + "  (PORT" + std::to_string(k) + ")    \" " +
           (m.input ? "0x42" : "0x82") + ",0x" + hex2(m.bytes - 1) + ",0x00,0x" + hex2(k));
    t.line(std::to_string(k));
    t.line("EndModule");
  }
  t.blanks(3);
  t.line("SlotDefinition");
  // Writes one slot per module number, 1 to maxModule; maxModule equals the number of modules in
  // both layouts.
  for (int s = 1; s <= z.maxModule; ++s) {
    const std::string n = std::to_string(s);
    std::string line = "Slot(" + n;
    line += ") = \"Slot " + n;
    line += "\" " + n;
    line += " " + n;
    t.line(line);
  }
  t.line("EndSlotDefinition");
  t.blanks(4);
  return t.take();
}

}  // namespace tessaro::gsd
