#include "canupdate/command_line.hpp"

#include "common/text.hpp"

namespace tessaro::canupdate {

std::filesystem::path UpdaterArgs::bank1() const { return std::filesystem::path(Proj_File + "bank1.bin"); }
std::filesystem::path UpdaterArgs::bank2() const { return std::filesystem::path(Proj_File + "bank2.bin"); }

UpdaterArgs parseUpdaterArgs(const std::vector<std::string>& args) {
  UpdaterArgs a;
  a.PCount = static_cast<int>(args.size());
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
  a.Com_Port = arg(0);
  a.CAN_Baud = args.size() > 1 ? Text_To_Int(args[1], -1) : -1;
  a.PFirm = equalsIgnoreCaseAscii(arg(2), "FW");
  a.PRFirm = a.PFirm && equalsIgnoreCaseAscii(arg(3), "FR");
  a.PProj = equalsIgnoreCaseAscii(arg(4), "PW");
  a.PRProj = a.PProj && equalsIgnoreCaseAscii(arg(5), "PR");
  a.Firm_File = arg(6);
  a.Proj_File = arg(7);
  // The banks are the folder text + "bank1.bin"; a folder given without its
  // closing separator would otherwise name a file beside it.
  if (!a.Proj_File.empty() && a.Proj_File.back() != '\\' && a.Proj_File.back() != '/')
    a.Proj_File += static_cast<char>(std::filesystem::path::preferred_separator);
  return a;
}

}  // namespace tessaro::canupdate
