/*
 * Turns a project folder into bank files on disk. Build_Bank finds the image record of the product
 * type and lets it build the bank set. Save_Bank checks the project and bin folders and passes
 * every bank's bytes to writeFilesAtomic. buildAndSave runs the two in that order and turns each
 * failure, thrown or returned, into the message of its outcome.
 */
#include "compiler/bank.hpp"

#include <system_error>

#include "compiler/build_error.hpp"

namespace tessaro {

namespace fs = std::filesystem;

// An unknown product type and a known type without an image get different messages.
std::string imageUnavailableMessage(int productType) {
  if (!isKnownProductType(productType)) return "There is no product type " + std::to_string(productType) + ".";
  return "The configuration image of product type " + std::to_string(productType) + " is not available yet.";
}

BankSet Build_Bank(const ProjectSource& project, int productType) {
  const ImageRecord* image = findImage(productType);
  // With an empty file and row 0, the BuildError's message is the reason alone.
  if (!image) throw BuildError("", 0, "", imageUnavailableMessage(productType));
  return image->build(project);
}

std::optional<std::string> binFolderProblem(const fs::path& projectDir) {
  const fs::path bin = projectDir / "bin";
  std::error_code ec;
  // symlink_status looks at the name itself, so a link that leads nowhere still counts as
  // existing. Only a name with nothing under it at all is left for Save_Bank to create.
  const fs::file_status link = fs::symlink_status(bin, ec);
  if (!fs::exists(link)) return std::nullopt;  // made by the build
  // status follows the link, so a link to a folder is taken like a folder.
  const fs::file_status target = fs::status(bin, ec);
  if (fs::is_directory(target)) return std::nullopt;
  const std::string cannot = "Cannot write the bank files: " + displayPath(bin);
  if (fs::is_symlink(link) && !fs::exists(target)) {
    const fs::path to = fs::read_symlink(bin, ec);
    return cannot + " is a symbolic link to " + displayPath(to) + ", which does not exist.";
  }
  return cannot + " is not a folder.";
}

IoResult Save_Bank(const fs::path& projectDir, const BankSet& banks) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec))
    return IoResult::failure("The project folder " + displayPath(projectDir) + " does not exist.");
  if (auto problem = binFolderProblem(projectDir)) return IoResult::failure(*problem);
  const fs::path bin = projectDir / "bin";
  // After binFolderProblem, bin is either a folder or absent. create_directory makes only this
  // last level, and the check above has shown that projectDir exists.
  if (!fs::is_directory(bin, ec) && !fs::create_directory(bin, ec))
    return IoResult::failure("Cannot create the folder " + displayPath(bin) + ": " + ec.message());

  std::vector<FileContent> files;
  for (const BankFile& b : banks)
    files.push_back({bin / b.name, std::string_view(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size())});
  return writeFilesAtomic(files);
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
  // These paths repeat the bin/name join that Save_Bank wrote to, with each bank's byte count.
  for (const BankFile& b : banks) out.files.push_back({projectDir / "bin" / b.name, b.bytes.size()});
  return out;
}

}  // namespace tessaro
