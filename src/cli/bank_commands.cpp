/*
 * Runs the build, check and dump commands, each taking its arguments, the shared options and two
 * streams, and returning an exit code. build and check first settle the project's product type
 * through commandProjectType and stop with the code it sets. build then needs a compiler image for
 * that type before buildAndSave runs. check hands all of its work to checkProject and
 * printCheckReport. dump gives each bank file its role from its file name, loads it through
 * loadBank, adds the build's other banks found beside the first file, and passes them all to the
 * image's dump function.
 */
#include "cli/bank_commands.hpp"

#include <algorithm>

#include "cli/project_check.hpp"
#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "compiler/image_registry.hpp"
#include "descriptors/descriptor_registry.hpp"

namespace tessaro {

namespace fs = std::filesystem;

const char* const kBuildHelp =
    "Usage: tessaro-cli [--type N] build PROJECT_DIR\n"
    "\n"
    "Compiles the project's table files into the bank files of the product type and\n"
    "writes them into PROJECT_DIR/bin, replacing the old ones only when all new ones\n"
    "were written. Prints each file with its size. On an error nothing is written.\n";

// Built on each call rather than held as a constant, because it names every record of the
// device-file registry.
std::string checkHelp() {
  std::string files;
  for (const DescriptorRecord& r : descriptorRegistry())
    files += (files.empty() ? "" : ", ") + deviceFileKindName(r.kind) + " for type " + std::to_string(r.type);
  return "Usage: tessaro-cli [--type N] check [--strict] PROJECT_DIR\n"
         "\n"
         "Runs the check of every table of the product type, as its dialog's OK would,\n"
         "and prints each table's first error; then runs the whole build in memory\n"
         "(nothing is written) and prints what stops it, with file, row and attribute,\n"
         "so a project that passes the check builds. Then makes the device file of the\n"
         "type in memory (" +
         files +
         ").\n"
         "Warnings (\"warning: \" lines) name what the build leaves out (a map row or\n"
         "server SDO object whose frame is no longer in the frame table) and what stops\n"
         "the device file; the banks still build.\n"
         "  --strict   warnings fail the check too\n"
         "Exit codes: 0 no errors, 1 an error (or, with --strict, a warning), 2 usage.\n";
}

const char* const kDumpHelp =
    "Usage: tessaro-cli [--type N] dump [--json] FILE...\n"
    "\n"
    "Decodes the bank files of the product type, each recognised by its name (e.g.\n"
    "bank1.bin, bank2.bin): every parameter word by name, every table entry, with the\n"
    "checksum, sizes and table addresses verified. Bank files of the build that are\n"
    "not named are taken from the folder of the first one. Exit code 1 when a bank is\n"
    "inconsistent or a file is not a bank of the type.\n"
    "  --json   machine-readable output\n";

int runBuild(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out,
             std::ostream& err) {
  // Refusals come in this order: a wrong argument count exits 2, then the project type, then a
  // type without an image exits 1 before anything is built.
  if (args.size() != 1) return cliUsage(err, "build takes one PROJECT_DIR", kBuildHelp);
  int code = kCliOk;
  // On refusal `code` is 2 when --type was given and 1 otherwise, and that code is returned as it
  // is.
  const auto choice = commandProjectType(options, args[0], err, code);
  if (!choice) return code;
  if (!findImage(choice->type)) {
    err << imageUnavailableMessage(choice->type) << "\n";
    return kCliFailed;
  }
  const BuildOutcome built = buildAndSave(fs::path(args[0]), choice->type);
  if (!built.ok) {
    err << "Build failed: " << built.message << "\n";
    return kCliFailed;
  }
  // Each saved bank is printed as its display path, two spaces and its size in bytes.
  for (const SavedBank& f : built.files) out << displayPath(f.path) << "  " << f.size << " bytes\n";
  return kCliOk;
}

int runCheck(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out,
             std::ostream& err) {
  if (args.size() != 1) return cliUsage(err, "check takes one PROJECT_DIR", checkHelp());
  const fs::path dir(args[0]);
  // check tests the folder first and exits 1 before a product type is chosen.
  if (!projectFolderExists(dir, err)) return kCliFailed;
  int code = kCliOk;
  const auto choice = commandProjectType(options, dir, err, code);
  if (!choice) return code;
  // Here options.flag is --strict; the exit code is whatever printCheckReport derives from the
  // error and warning counts.
  return printCheckReport(checkProject(dir, choice->type), options.flag, out, err);
}

namespace {

// Reads one bank file for a dump; refuses anything that is not a regular
// file or is larger than any bank of the type, before reading it.
std::optional<BankInput> loadBank(const fs::path& path, const std::string& bankFile, const ImageRecord& image,
                                  std::string& error) {
  // The type's largest bank size is the read limit, so one cap serves every bank file of the type.
  ExistingFile f = readExistingFile(path, image.largestBank);
  if (f.status != ExistingFile::Status::Ok) {
    error = "Cannot read the file " + displayPath(path) + ": " +
            (f.status == ExistingFile::Status::Missing ? std::string("it does not exist") : f.error);
    // The size refusal is recognised only by its wording, so the note on the type is added just
    // when the error text contains "more than".
    if (f.error.find("more than") != std::string::npos)
      error += " (the largest bank file of product type " + std::to_string(image.type) + ")";
    return std::nullopt;
  }
  // The bytes are copied into the BankInput together with the bank's file name, which is its role,
  // and its display path.
  return BankInput{bankFile, displayPath(path), {f.bytes.begin(), f.bytes.end()}};
}

}  // namespace

int runDump(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err) {
  if (args.empty()) return cliUsage(err, "dump needs at least one bank file", kDumpHelp);
  // dump reads no project folder, so the type is --type or else the program's build type.
  const ProductType type = options.typeOrBuild();
  const ImageRecord* image = findImage(type);
  // Both the image and its dump function must exist; a type whose image has no decoder is refused
  // with exit 1.
  if (!image || !image->dump) {
    err << "Decoding the bank files of product type " << type << " is not available yet.\n";
    return kCliFailed;
  }
  const std::vector<std::string> names = bankFilesOf(type);
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  std::vector<BankInput> banks;
  // Linear search of the banks gathered so far; it refuses a second file with the same role and
  // skips folder files already given.
  auto given = [&](const std::string& bankFile) {
    return std::any_of(banks.begin(), banks.end(), [&](const BankInput& b) { return b.bankFile == bankFile; });
  };
  std::string error;
  // A file's role is its name, never its size.
  for (const std::string& operand : args) {
    // Only the file-name part decides the role, so "out/bank1.bin" and "bank1.bin" are both
    // bank1.bin.
    const std::string file = fs::path(operand).filename().string();
    // The file is read before its name is checked, so an unreadable file reports the read error
    // even when its name is no bank's.
    auto bank = loadBank(operand, file, *image, error);
    if (!bank) {
      err << error << "\n";
      return kCliFailed;
    }
    if (std::find(names.begin(), names.end(), file) == names.end()) {
      err << "Cannot tell which bank " << operand << " is: the bank files of product type " << type << " are " << list
          << ".\n";
      return kCliFailed;
    }
    // Two operands with the same name in different folders, e.g. a/bank1.bin and b/bank1.bin, are
    // a usage error (exit 2).
    if (given(file)) return cliUsage(err, "two files given as " + file, kDumpHelp);
    banks.push_back(std::move(*bank));
  }
  // The banks of a build belong together: those not named are taken from
  // the folder of the first one, when they are there.
  const fs::path folder = fs::path(args.front()).parent_path();
  for (const std::string& n : names) {
    std::error_code ec;
    // An exists() error counts as absence, and absent banks are skipped quietly, so the decoder
    // may get fewer banks than the type has.
    if (given(n) || !fs::exists(folder / n, ec)) continue;
    auto bank = loadBank(folder / n, n, *image, error);
    if (!bank) {
      err << error << "\n";
      return kCliFailed;
    }
    banks.push_back(std::move(*bank));
  }
  // Here options.flag is --json; the exit code follows the report's own verdict on consistency.
  const DumpReport report = image->dump(banks, options.flag ? DumpFormat::Json : DumpFormat::Text);
  out << report.output;
  return report.ok ? kCliOk : kCliFailed;
}

}  // namespace tessaro
