#pragma once
// Which Modbus registers of a slave gateway (product types 0, 1 and 7) are
// made of which data bytes of which J1939 frame: for every frame of the
// project's receive (transmit) table, a list of registers, each with its
// register index and the frame bytes of its high and its low part. The
// frames come from the J1939 table file; the mapping lives in its own file
// and names each frame by its position in that table.
//
// Registers whose frame is no longer in the J1939 table (rows were deleted
// there) are kept: they are listed as frames of their own, marked as
// missing, can be looked at, copied and deleted, and are saved back as they
// were until the user deletes them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.hpp"
#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "shell/texts.hpp"

namespace tessaro {

inline constexpr const char* kDefineRecJ1939 = "TFDefineRecJ1939";
inline constexpr const char* kDefineTransJ1939 = "TFDefineTransJ1939";

enum class MappingDirection { Receive, Transmit };

// `TMod_Reg`: one Modbus register of a frame.
struct TMod_Reg {
  std::string Ind_Mod;  // the register index as typed
  int HiPart = 0;       // 0: none; k: byte k of the frame
  int LoPart = 0;
  int Write = 0;    // transmit: send the frame when the register is written (1)
  int fileRow = 0;  // row of the mapping file it was read from; 0 when made here
  bool operator==(const TMod_Reg&) const = default;
};

// `TJ1939_Frame`: a frame of the J1939 table with its registers.
struct TJ1939_Frame {
  std::string Priority;  // transmit only
  std::string Data_Page;
  std::string PGN;
  std::string Source_Address;
  int Num_Byte = 8;  // data bytes the frame offers for mapping
  std::vector<TMod_Reg> Lista_Mod_Reg;
  // Position the mapping file names the frame by (0-based). A frame that is
  // not in the J1939 table stands only for the registers that still name it.
  long long position = 0;
  bool inTable = true;
  bool operator==(const TJ1939_Frame&) const = default;
};

// What an edit did; anything but Done leaves the model unchanged.
enum class MappingEdit { Done, NothingSelected, IndexOutOfRange, IndexInUse, FrameMissing };

struct MappingLoadResult {
  bool ok = true;
  std::string message;  // the first problem met while reading the two files
};

// The model of `TFDefineRecJ1939` / `TFDefineTransJ1939`.
class RegisterMapping {
 public:
  RegisterMapping(MappingDirection direction, ProductType type) : direction_(direction), type_(type) {}

  MappingDirection direction() const { return direction_; }
  ProductType type() const { return type_; }

  // `FormShow`: the frames from the J1939 table file, then the registers
  // from the mapping file. Missing files give no frames or no registers; a
  // row without a required attribute stops the reading of its file there.
  MappingLoadResult load(const std::filesystem::path& j1939File, const std::filesystem::path& mappingFile);
  // The same from a project's files.
  MappingLoadResult load(const ProjectFiles& files);

  // `Lista_J1939_Frame`: the frames of the table in table order, then the
  // frames that only registers still name, by position.
  const std::vector<TJ1939_Frame>& frames() const { return Lista_J1939_Frame; }
  // Undo and redo: the frames of an earlier state again; the copy buffer stays.
  void restoreFrames(std::vector<TJ1939_Frame> frames) { Lista_J1939_Frame = std::move(frames); }
  int frameCount() const { return static_cast<int>(Lista_J1939_Frame.size()); }
  int tableFrameCount() const;

  // `Check_Mod_Reg_in_Use`: some register other than (frame, reg) has the
  // index `index`; (-1, -1) excludes none.
  bool Check_Mod_Reg_in_Use(int index, int frame, int reg) const;

  // Buttons. `frame` and `reg` are list positions (-1: none selected);
  // `hi`, `lo` and `write` the positions chosen in the three lists.
  MappingEdit Add_Mod_Reg(int frame, const std::string& indexText, int hi, int lo, int write);
  MappingEdit Modify_Mod_Reg(int frame, int reg, const std::string& indexText, int hi, int lo, int write);
  MappingEdit Delete_Mod_Reg(int frame, int reg);
  MappingEdit Copy_Mod_Reg(int frame, int reg);
  struct CopyBuffer {
    std::string ACopy_Ind_Mod;
    int ACopy_HiPort = 0;
    int ACopy_LoPort = 0;
  };
  const CopyBuffer& copyBuffer() const { return copy_; }

  // The message of an edit that failed for a reason the user must see;
  // -1 for Done and for edits that do nothing.
  int messageText(MappingEdit edit) const;

  // What the window shows.
  std::string frameLine(int frame, const TextTable& texts) const;               // `Aggiorna_Lista_Frame`
  std::string registerLine(int frame, int reg, const TextTable& texts) const;   // `Aggiorna_Lista_ModReg`
  std::vector<std::string> byteItems(int frame, const TextTable& texts) const;  // `Aggiorna_Lista_Byte`
  std::vector<std::string> writeItems(const TextTable& texts) const;            // "False", "True"

  // The document `Btn_OKClick` saves, and the save itself.
  std::string document() const;
  IoResult save(const std::filesystem::path& mappingFile) const;

  // Texts of the window.
  struct Texts {
    int caption, description;
    int firstLabel, lastLabel;  // the labels, in order
    int sendOnWrite;            // -1 for the receive window
    int firstButton;            // Create, Modify, Delete, Copy, Paste, OK, Cancel
    int indexRange, indexInUse, none, byte;
    int frameColumns;  // the column captions above the frame list
  };
  const Texts& texts() const;

 private:
  void clear();
  TJ1939_Frame* frameAt(int frame);
  const TJ1939_Frame* frameAt(int frame) const;
  int largestPart(const TJ1939_Frame& f) const;
  MappingEdit checkIndex(const std::string& indexText, int frame, int reg) const;

  MappingDirection direction_;
  ProductType type_;
  std::vector<TJ1939_Frame> Lista_J1939_Frame;
  CopyBuffer copy_;
};

// The project file the window of `direction` writes and the J1939 table it
// takes its frames from.
ProjectFile mappingFileOf(MappingDirection direction);
ProjectFile framesFileOf(MappingDirection direction);

struct TableIssue;
// The check of a mapping as tessaro-cli runs it: the files read, register
// indexes out of range or used twice (the first is an error), and a warning
// for each register whose frame is gone (the build leaves it out).
std::vector<TableIssue> checkReceiveMapping(ProductType type, const ProjectFiles& files);
std::vector<TableIssue> checkTransmitMapping(ProductType type, const ProjectFiles& files);

}  // namespace tessaro
