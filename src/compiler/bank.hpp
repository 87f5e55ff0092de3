#pragma once
// The build frame: building the image of a product type
// (`Build_Bank`), writing its bank files into the project's bin folder
// (`Save_Bank`), and the two together as the main window's "Update Device"
// runs them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.hpp"
#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

// "The configuration image of product type N is not available yet." and the like.
std::string imageUnavailableMessage(int productType);

// Builds the bank files of the product type from the project's table files.
// Throws BuildError (bad table file, bad unguarded field, capacity exceeded,
// image not available); nothing is written.
BankSet Build_Bank(const ProjectSource& project, int productType);

// Why the bank files could not be written into <projectDir>/bin as it
// stands (a file there, a link that leads nowhere); nothing when the folder
// is there or can be made.
std::optional<std::string> binFolderProblem(const std::filesystem::path& projectDir);

// Writes the bank files into <projectDir>/bin: every file goes to a temporary
// file first and only when all are written are they renamed over the old
// ones, so a failure leaves the old banks in place.
IoResult Save_Bank(const std::filesystem::path& projectDir, const BankSet& banks);

struct SavedBank {
  std::filesystem::path path;
  std::size_t size = 0;
};

struct BuildOutcome {
  bool ok = false;
  std::string message;  // what to show in the error box when !ok
  std::vector<SavedBank> files;
};

// Build, then save. On failure nothing of the previous banks has changed
// (where the file system allows) and the update must not go on.
BuildOutcome buildAndSave(const std::filesystem::path& projectDir, int productType);

}  // namespace tessaro
