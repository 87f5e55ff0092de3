/*
 * Answers two project checks from ParGen.xml and the J1939 receive and transmit tables, before the
 * main window acts. dm1SendingEnabled loads only the parameter file. Check_Modules_Creation loads
 * all three files once, then tests three limits in a fixed order and returns the first message
 * index that applies. A file that cannot be read counts as absent: its flags are off or its table
 * is empty.
 */
#include "shell/project_checks.hpp"

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

bool flagIsOne(const pugi::xml_node root, const char* name) { return childText(root, name) == "1"; }

struct ReceiveRow {
  std::string transportProtocol;  // as stored
  int numBytes = 0;
};

// Rows of a table file; nullopt when the file does not exist or cannot be read.
std::optional<std::vector<ReceiveRow>> readRows(const std::filesystem::path& file) {
  XmlFile f = loadXmlFile(file);
  if (!f.ok()) return std::nullopt;
  std::vector<ReceiveRow> rows;
  for (pugi::xml_node n : rowElements(f.root())) {
    ReceiveRow r;
    pugi::xml_attribute tp = n.attribute(attr::TransportProtocol);
    // A row without TransportProtocol counts as "N" and one without NumBytes as 0, so such a row
    // adds 8 bytes in the third check.
    r.transportProtocol = tp ? tp.value() : "N";
    pugi::xml_attribute nb = n.attribute(attr::NumBytes);
    r.numBytes = nb ? Text_To_Int(nb.value(), 0) : 0;
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

bool dm1SendingEnabled(const std::filesystem::path& parGenPath) {
  XmlFile f = loadXmlFile(parGenPath);
  return f.ok() && flagIsOne(f.root(), "J1939_Send_DM1");
}

int Check_Modules_Creation(const ProjectFiles& files) {
  bool profiModule = false, profiSend = false;
  if (XmlFile parGen = loadXmlFile(fileOf(files, ProjectFile::ParGen)); parGen.ok()) {
    profiModule = flagIsOne(parGen.root(), "Profi_Module");
    profiSend = flagIsOne(parGen.root(), "Profi_Send_J1939");
  }
  const auto receive = readRows(fileOf(files, ProjectFile::J1939Receive));
  const auto transmit = readRows(fileOf(files, ProjectFile::J1939Transmit));

  if (profiModule) {
    if (receive)
      for (const auto& r : *receive)
        if (toUpperAscii(trim(r.transportProtocol)) == "Y" && r.numBytes > 64) return 717;
    // The receive table counts only when the transmit file cannot be read. Example: 60 transmit
    // rows with Profi_Send_J1939 set give 60 + 2 = 62 > 61, so the result is 718.
    const std::size_t modules = transmit ? transmit->size() : (receive ? receive->size() : 0);
    if (profiSend && modules + 2 > 61) return 718;
  }
  if (profiSend) {
    const long long k = transmit ? static_cast<long long>(transmit->size()) : 0;
    // One byte per eight transmit rows, rounded up, so 9 rows give 2. In the sum below only an
    // exact "Y" adds its NumBytes; any other value adds 8.
    const long long b = (k + 7) / 8;
    if (b > 0) {
      long long bytes = 0;
      if (receive)
        for (const auto& r : *receive) bytes += r.transportProtocol != "Y" ? 8 : r.numBytes;
      if (b + bytes > 244) return 719;
    }
  }
  return 0;
}

}  // namespace tessaro
