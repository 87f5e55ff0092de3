#pragma once
// The SDO client frames and the node guarding of the CANopen gateway
// (product type 4). Both windows hold five J1939 frames (priority, data
// page, PGN, source address, mnemonic); the node-guarding window also holds
// the table of guarded nodes. One frame-set record per window says how its
// five frames differ.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.hpp"
#include "tables/table.hpp"
#include "tables/table_checks.hpp"

namespace tessaro {

inline constexpr const char* kClientSdo = "TFDefine_Client_SDO";
inline constexpr const char* kNodeGuard = "TFDefine_NodeGuard";

inline constexpr std::size_t kServiceFrames = 5;
inline constexpr int kMaxGuardedNodes = 32;

struct ServiceFrame {
  int priority = 0;               // item index of the priority drop-down ("0".."7")
  int dataPage = 0;               // item index of the data-page drop-down
  std::string pgn, sa, mnemonic;  // as typed
  bool operator==(const ServiceFrame&) const = default;
};
using ServiceFrames = std::array<ServiceFrame, kServiceFrames>;

struct ServiceFrameSet {
  ProjectFile file;
  const char* rootName;
  // Rows whose priority the window asks for; the others are written as "0".
  std::array<bool, kServiceFrames> priorityAsked;
  std::vector<std::string> dataPageItems;
  std::array<int, kServiceFrames> rowLabels;  // text per frame row; -1: the frame's number
  // Control names: kind + "_" + controlPrefix + field + controlSeparator +
  // row name ("CB_Pri_Res_Read", "CB_NG_J1939_Pri1").
  const char* controlPrefix;
  const char* controlSeparator;
  std::array<const char*, kServiceFrames> rowNames;
  int priorityCaption, dataPageCaption, pgnCaption, saCaption, mnemonicCaption;
  // Message texts: PGN of frame k (0-based) is firstErrorText + 2k, its
  // source address firstErrorText + 2k + 1.
  int firstErrorText;
};

const ServiceFrameSet& clientSdoFrames();
const ServiceFrameSet& nodeGuardFrames();

inline const std::vector<std::string>& priorityItems() {
  static const std::vector<std::string> items = {"0", "1", "2", "3", "4", "5", "6", "7"};
  return items;
}

// PGN "0x0001".."0x0005", SA "0x01".."0x05", first items, no mnemonic.
ServiceFrames defaultServiceFrames();

struct ServiceFramesLoad {
  ServiceFrames frames;
  // The frames of an existing file that took their defaults because their
  // row was missing or unreadable (1-based); empty when all were read.
  std::vector<int> defaulted;
  std::string message;  // a warning naming them, empty when none
};
// The root is looked up by name; frame k is the k-th child, each read on its
// own: a missing row or attribute, a priority or data page that is not a
// number or not one of the drop-down's items gives that frame its defaults.
ServiceFramesLoad loadServiceFrames(const ServiceFrameSet& set, const std::filesystem::path& file);

// The document of the five frames.
std::string serviceFramesDocument(const ServiceFrameSet& set, const ServiceFrames& frames, ProductType type);

// `Controlla_Dati` of the five frames, in row order, PGN then source
// address: the message to show, or nullopt.
std::optional<std::string> validateServiceFrames(const ServiceFrameSet& set, const ServiceFrames& frames,
                                                 const TextTable& texts);

// The node table of the node-guarding window.
namespace nodeguard {
enum : int { NodeID = 1, GuardTime, LifeTimeFactor, Mnemonic };
}
TableSchema nodeTableSchema(ProductType type);
std::optional<ValidationError> validateNodeTable(const TableGrid& grid, const TextTable& texts, ProductType type);

// OK of the SDO client window: one file.
IoResult saveClientSdo(const ServiceFrames& frames, ProductType type, const ProjectFiles& files);
// OK of the node-guarding window: the node table and the frames file, both
// or neither.
IoResult saveNodeGuard(const TableGrid& nodes, const ServiceFrames& frames, ProductType type,
                       const ProjectFiles& files);

// What tessaro-cli check reports, as the windows' OK would.
std::vector<TableIssue> checkClientSdo(ProductType type, const ProjectFiles& files);
std::vector<TableIssue> checkNodeGuard(ProductType type, const ProjectFiles& files);

}  // namespace tessaro
