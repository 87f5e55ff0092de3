#pragma once
// The register / status map editor of one Modbus master request: one row per
// Modbus point with its J1939 byte positions (or byte and bit), and the list
// of the project's J1939 frames that turns a frame and byte into a position.
// The window only shows this model; it reads and writes no file of its own.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/projects.hpp"
#include "shell/texts.hpp"
#include "tables/map_string.hpp"
#include "tables/modbus_master_requests.hpp"

namespace tessaro {

inline constexpr const char* kConfRegs_806 = "TFConf_Regs_806";
inline constexpr const char* kNoPosition = "<None>";

// One J1939 frame of the list: its data bytes take the positions
// Offset_Start + 1 .. Offset_Start + NumByte.
struct TFrame_J1939 {
  std::string Description;
  int NumByte = 0;
  int Offset_Start = 0;
  // The frame as its table row names it, and the frame byte (0-based) its
  // first listed byte is: what a CAN database can tell about it.
  std::string dataPage, pgn, sourceAddress;
  int firstByte = 0;
};

struct FrameByte {
  int frame = 0;      // index into the frame list
  int byteIndex = 0;  // 0-based: byte number byteIndex + 1
};

struct J1939FrameList {
  std::vector<TFrame_J1939> Def_J1939;
  int Num_MAX_Byte = 0;
  std::string error;  // the file exists but cannot be read

  // "1" .. NumByte of a frame; empty for an unknown frame.
  std::vector<std::string> byteItems(int frame) const;
  // The J1939 byte position of a frame's byte; 0 when there is no such byte.
  int position(int frame, int byteIndex) const;
  // The frame and byte holding a position 1..Num_MAX_Byte.
  std::optional<FrameByte> locate(int position) const;
};

// The table whose frames the orientation offers: the transmit table for
// read requests, the receive table for write requests.
const std::filesystem::path& j1939FileFor(MapOrientation orientation, const ProjectFiles& files);
// A missing file gives an empty list.
J1939FrameList loadJ1939Frames(MapOrientation orientation, const std::filesystem::path& file);

class ConfRegs806Model {
 public:
  struct Row {
    std::string point;                 // column 0: the Modbus address of the point
    std::array<std::string, 2> cells;  // columns 1 and 2
  };

  // `FormShow` without the frame list: map kind, rows, decoded map.
  void show(const MapRequest& request);

  // Fields as the caller set them.
  int Show_Type = 1;
  std::string STR_SlaveID, STR_Address, STR_Type, STR_NPoint, STR_Conf_Points;
  int Type_Points = RegisterMap;
  int NB = 0;

  // Grid rows 1..rowCount(); row 0 is the header.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  const Row& row(int gridRow) const { return rows_.at(static_cast<std::size_t>(gridRow - 1)); }
  const std::string& cell(int gridRow, int col) const;
  void setCell(int gridRow, int col, std::string text);

  // Texts of the window for the map kind.
  int captionText() const { return Type_Points == StatusMap ? 573 : 572; }
  int descriptionText() const { return Type_Points == StatusMap ? 575 : 574; }
  int headerText(int col) const;
  std::string slaveLabel(const TextTable& t) const { return t[576] + " : " + STR_SlaveID; }
  std::string addressLabel(const TextTable& t) const { return t[577] + " : " + STR_Address; }
  std::string typeLabel(const TextTable& t) const { return t[578] + " : " + STR_Type; }
  std::string nPointLabel(const TextTable& t) const { return t[579] + " : " + STR_NPoint; }

  // Drop-down items of column 1 or 2.
  const std::vector<std::string>& columnItems(int col) const;
  // A status map's column 2 holds a bit number, never a position.
  bool isBitColumn(int col) const { return Type_Points == StatusMap && col == 2; }

  // `Decode_String_Setting`: the pairs of STR_Conf_Points into columns 1
  // and 2 until the first faulty pair; other rows keep "<None>".
  void Decode_String_Setting();

  // Whether an imported position may go into this cell: a data cell of
  // either column in a register map, only the byte column in a status map.
  bool acceptsPosition(int gridRow, int col) const;
  // `Btn_ImportClick`: writes a position into the current cell when that
  // cell takes positions. True when written.
  bool importPosition(int gridRow, int col, int position);
  // `ACG_Modbus_RegsDblClickCell`: where the position in a cell lies.
  std::optional<FrameByte> locateCell(const J1939FrameList& frames, int gridRow, int col) const;

  // The cells the caller rebuilds the map string from (`buildMapString`).
  std::vector<std::array<std::string, 2>> positionCells() const;
  std::string mapString() const { return buildMapString(positionCells()); }

 private:
  std::vector<Row> rows_;
};

}  // namespace tessaro
