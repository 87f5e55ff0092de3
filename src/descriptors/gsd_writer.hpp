#pragma once
// The PROFIBUS GSD file of the PROFIBUS slave gateway (product type 8): a
// fixed template for the gateway and a module list computed from the
// project's J1939 frames (receive frames are input data, transmit frames
// output data; one module per frame or packed into 64-byte modules, with
// status bytes when the gateway sends J1939 frames for the master).
#include <string>
#include <vector>

#include "compiler/project_source.hpp"
#include "shell/texts.hpp"

namespace tessaro::gsd {

inline constexpr int kProductType = 8;

struct Module {
  bool input = true;
  int bytes = 0;  // 1 to 64
};

struct Sizes {
  bool modulePerFrame = false;    // M
  bool statusBytes = false;       // S
  std::vector<int> receiveBytes;  // b[1..nIn]
  int transmitFrames = 0;
  int in = 0, out = 0, st = 0;  // In, Out, St
  int nIn = 0, nOut = 0;
  int maxModule = 0;
  int maxInputLen = 0, maxOutputLen = 0, maxDataLen = 0;
  std::vector<Module> modules;  // in the order they are written
};

// Reads ParGen.xml, J1939_Receive.xml and J1939_Transmit.xml (missing tables
// have no frames) and lays out the modules. Throws BuildError for a table
// that is not well-formed XML, and for a project whose modules cannot be
// described: the status modules with no transmit frame, a module that is
// not 1 to 64 bytes long, more than 255 modules.
Sizes computeSizes(const ProjectSource& project);

// The whole file, ASCII, lines ended by CR LF. Throws as computeSizes.
std::string writeGsd(const ProjectSource& project);

// Checked before the file name is asked for: text 714 when the project has
// no communication settings, else why its modules cannot be described;
// empty when the file can be written.
std::string gsdRefusal(const ProjectSource& project, const TextTable& texts);

}  // namespace tessaro::gsd
