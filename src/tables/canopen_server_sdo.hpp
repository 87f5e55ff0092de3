#pragma once
// The server SDO tables of the CANopen gateway (product type 4): objects a
// CANopen master reads (their bytes come from a received J1939 frame) or
// writes (their bytes go into a transmitted J1939 frame), one object list
// per J1939 frame. One model serves both windows; a ServerSdoWindow record
// says which one.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/atomic_file.hpp"
#include "shell/projects.hpp"
#include "tables/table_checks.hpp"

namespace tessaro {

inline constexpr const char* kServerSdoRead = "TFDefine_Server_SDO_Read";
inline constexpr const char* kServerSdoWrite = "TFDefine_Server_SDO_Write";

// Everything in which the two windows differ.
struct ServerSdoWindow {
  const char* window;
  ProjectFile file;        // the object file
  ProjectFile framesFile;  // the J1939 table whose frames hold the objects
  const char* rootName;
  bool sendOnWrite;            // the write window's "Send Frame J1939 When Write SDO"
  bool transportProtocolSize;  // a transport-protocol frame has NumBytes bytes (else 8)
  // Texts: caption, L_SW_Desc, then the labels (frame list, its column
  // caption, object list, "Relative to...", "Create/Modify...", Index,
  // SubIndex, Dimension, Byte 1..4), the send-on-write label (-1: none),
  // the buttons Create, Modify, Delete, Copy, Paste, OK, Cancel, and the
  // three messages of Create and Modify.
  int caption, description;
  std::array<int, 12> labels;
  int sendOnWriteLabel;
  std::array<int, 7> buttons;
  int indexError, subIndexError, usedError;
};

const ServerSdoWindow& serverSdoReadWindow();
const ServerSdoWindow& serverSdoWriteWindow();

// Item indexes of the size drop-down.
enum SdoSize : int { kSize4Bytes = 0, kSize2Bytes = 1, kSize1Bytes = 2 };

struct TSDO {
  std::string Index;     // as typed
  std::string SubIndex;  // as typed
  int Dimension = kSize4Bytes;
  std::array<int, 4> Byte{};  // Byte1 (MSB) .. Byte4 (LSB): 0 = "None", k = byte k of the frame
  int Send_on_Write = 0;      // 0 "False", 1 "True"
  bool operator==(const TSDO&) const = default;
};

// A frame of the server SDO windows with its objects (the register mapping
// has a `TJ1939_Frame` of its own, with registers).
namespace sdo {
struct TJ1939_Frame {
  std::string Data_Page, PGN, Source_Address;  // as stored in the J1939 table
  int Num_Byte = 8;
  std::vector<TSDO> Lista_SDOs;
  bool operator==(const TJ1939_Frame&) const = default;
};
}  // namespace sdo

// The bytes of an object a size leaves choosable: 4, 2 or 1 (Byte1 first).
int bytesOfSize(int dimension);
// `Aggiorna_Byte_SDO` on an object's fields: the bytes a size does not use
// become "None".
void fitBytesToSize(TSDO& sdo);

// The line of a frame in the frame list: data page, tab, PGN, tab, source address.
std::string frameListLine(const sdo::TJ1939_Frame& frame);
// The line of an object in the object list: "Index : 0x2000; Sub : 1;".
std::string objectListLine(const TSDO& sdo);

class ServerSdoModel {
 public:
  explicit ServerSdoModel(const ServerSdoWindow& window) : window_(window) {}
  const ServerSdoWindow& window() const { return window_; }

  struct LoadResult {
    bool ok = true;
    std::string message;               // error (ok false) or a warning about objects not shown
    int droppedRows = 0;               // objects of the file that are not shown and OK would remove
    std::vector<int> droppedFileRows;  // their rows in the file, 1-based
    std::string problem;               // once the whole file is read: the message without that note
  };
  // `FormShow`: the frames of the J1939 table, then the objects of the file;
  // nothing is chosen afterwards.
  LoadResult load(const ProjectFiles& files);

  const std::vector<sdo::TJ1939_Frame>& frames() const { return frames_; }
  // Undo and redo: the frames and choice of an earlier state again; the copy
  // buffer stays.
  void restore(std::vector<sdo::TJ1939_Frame> frames, int frame, int object) {
    frames_ = std::move(frames);
    chooseFrame(frame);
    chooseObject(object);
  }
  int chosenFrame() const { return frame_; }    // -1: none
  int chosenObject() const { return object_; }  // -1: none
  void chooseFrame(int frame);                  // also clears the chosen object
  void chooseObject(int object);
  const sdo::TJ1939_Frame* currentFrame() const;
  const TSDO* currentObject() const;

  // The buttons. Create and Modify give the text index of the message to
  // show when they refuse (Index range, SubIndex range, already used), or
  // nullopt when done; without a chosen frame (Modify: object) they do nothing.
  std::optional<int> Add_SDO(const TSDO& fields);
  std::optional<int> Modify_SDO(const TSDO& fields);
  void Delete_SDO();
  void Copy_SDO();
  // The copy buffer, for the edit fields; nullopt before the first Copy.
  const std::optional<TSDO>& Paste_SDO() const { return copy_; }

  // True when an object other than the one at (app_ind_J1939, app_ind_MR)
  // has the same Index and SubIndex by value ("8192" = "0x2000").
  bool Check_SDO_in_Use(int index, int subindex, int app_ind_MR, int app_ind_J1939) const;

  void buildDocument(pugi::xml_document& doc, ProductType type) const;
  IoResult save(const std::filesystem::path& file, ProductType type) const;

 private:
  std::optional<int> checkFields(const TSDO& fields, int object, int frame) const;

  const ServerSdoWindow& window_;
  std::vector<sdo::TJ1939_Frame> frames_;
  int frame_ = -1;
  int object_ = -1;
  std::optional<TSDO> copy_;
};

// What tessaro-cli check reports for a server SDO file: a file the window
// cannot read completely, then the first object that Create would refuse
// (range or duplicate), with the window's message; and a warning for each
// object whose frame is gone (the window drops it, the build leaves it out).
std::vector<TableIssue> checkServerSdo(const ServerSdoWindow& window, ProductType type, const ProjectFiles& files);
std::vector<TableIssue> checkServerSdoRead(ProductType type, const ProjectFiles& files);
std::vector<TableIssue> checkServerSdoWrite(ProductType type, const ProjectFiles& files);

}  // namespace tessaro
