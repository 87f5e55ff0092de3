#include "compiler/bank.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "compiler/build_error.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/modbus_master_layout.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

namespace {

const std::array<ImageKind, 1> kImages = {{
    {modbus_master::kProductType,
     {modbus_master::kBank1File, modbus_master::kBank2File},
     &modbus_master::buildImage},
}};

fs::path temporaryBeside(const fs::path& target) {
  static std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08llx.tmp",
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
  fs::path tmp = target;
  tmp += suffix;
  return tmp;
}

// Writes and flushes the bytes to `path`; false with `error` set on failure.
bool writeDurably(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = std::strerror(errno);
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = std::strerror(errno);
      return false;
    }
  }
#ifndef _WIN32
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
#endif
  return true;
}

void removeQuietly(const std::vector<fs::path>& paths) {
  for (const auto& p : paths) {
    std::error_code ignore;
    fs::remove(p, ignore);
  }
}

}  // namespace

const ImageKind* findImage(int productType) {
  for (const ImageKind& k : kImages)
    if (k.productType == productType) return &k;
  return nullptr;
}

std::string imageUnavailableMessage(int productType) {
  if (!isKnownProductType(productType))
    return "There is no product type " + std::to_string(productType) + ".";
  return "The configuration image of product type " + std::to_string(productType) +
         " is not available yet.";
}

BankSet Build_Bank(const ProjectSource& project, int productType) {
  const ImageKind* kind = findImage(productType);
  if (!kind) throw BuildError("", 0, "", imageUnavailableMessage(productType));
  return kind->build(project);
}

IoResult Save_Bank(const fs::path& projectDir, const BankSet& banks) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec))
    return IoResult::failure("The project folder " + displayPath(projectDir) + " does not exist.");
  const fs::path bin = projectDir / "bin";
  if (!fs::exists(bin, ec) && !fs::create_directory(bin, ec))
    return IoResult::failure("Cannot create the folder " + displayPath(bin) + ": " + ec.message());
  if (!fs::is_directory(bin, ec))
    return IoResult::failure("Cannot write the bank files: " + displayPath(bin) + " is not a folder.");

  // A target that is not a plain file could not be replaced; find out before
  // anything is renamed, so no mix of old and new banks is left behind.
  for (const BankFile& b : banks) {
    const fs::path target = bin / b.name;
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec))
      return IoResult::failure("Cannot write the file " + displayPath(target) +
                               ": it is not a regular file.");
  }

  std::vector<fs::path> temporaries;
  for (const BankFile& b : banks) {
    const fs::path target = bin / b.name;
    const fs::path tmp = temporaryBeside(target);
    temporaries.push_back(tmp);
    std::string error;
    if (!writeDurably(tmp, b.bytes, error)) {
      removeQuietly(temporaries);
      return IoResult::failure("Cannot write the file " + displayPath(target) + ": " + error);
    }
  }

  for (std::size_t i = 0; i < banks.size(); ++i) {
    const fs::path target = bin / banks[i].name;
    fs::rename(temporaries[i], target, ec);
    if (ec) {
      removeQuietly({temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end()});
      std::string m = "Cannot write the file " + displayPath(target) + ": " + ec.message() + ".";
      if (i > 0) m += " The bank files of the bin folder no longer belong to one build.";
      return IoResult::failure(m);
    }
  }
  return {};
}

BuildOutcome buildAndSave(const fs::path& projectDir, int productType) {
  BuildOutcome out;
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    out.message = "The project folder " + displayPath(projectDir) + " does not exist.";
    return out;
  }
  BankSet banks;
  try {
    banks = Build_Bank(ProjectFolder(projectDir), productType);
  } catch (const BuildError& e) {
    out.message = e.what();
    return out;
  } catch (const std::exception& e) {  // never expected; a build must not take the program down
    out.message = std::string("The build failed: ") + e.what();
    return out;
  }
  if (IoResult r = Save_Bank(projectDir, banks); !r) {
    out.message = r.message;
    return out;
  }
  out.ok = true;
  for (const BankFile& b : banks) out.files.push_back({projectDir / "bin" / b.name, b.bytes.size()});
  return out;
}

}  // namespace tessaro
