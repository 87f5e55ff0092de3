// tessaro-cli: builds, checks and decodes project configurations without
// windows. The commands live in the cli library; this only hands them the
// command line and what the program knows of itself.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/tessaro_cli.hpp"
#include "common/process_signals.hpp"

namespace fs = std::filesystem;

namespace {

// The folder of this program: updaters and MASTER are looked for beside it.
fs::path executableFolder(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n > 0 && n < buf.size()) return fs::path(buf.substr(0, n)).parent_path();
#else
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path();
#endif
  const fs::path p = fs::absolute(fs::path(argv0 ? argv0 : ""), ec);
  return ec ? fs::current_path(ec) : p.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  tessaro::ignoreOutputSignals();
  const tessaro::CliContext context{TESSARO_PRODUCT_TYPE, executableFolder(argc > 0 ? argv[0] : nullptr)};
  return tessaro::runTessaroCli(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), std::cout, std::cerr,
                                context);
}
