/*
 * Carries out the eds and gsd commands and eds --check. eds settles the product type, may switch
 * to the first registry type with an EDS descriptor, writes the file through that descriptor and
 * then checks what it wrote, printing the problems as warnings. eds --check only reads and checks
 * an existing file. gsd tests the folder, runs the descriptor step's refusal test, then writes to
 * the target with the extension applied.
 */
#include "cli/device_file_commands.hpp"

#include "descriptors/eds_check.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The type whose EDS file `eds` writes when neither --type nor the project names one.
std::optional<ProductType> edsFallbackType() {
  // The first EDS record in registry order wins; a registry without one gives nullopt.
  for (const DescriptorRecord& r : descriptorRegistry())
    if (r.kind == DeviceFileKind::EDS) return r.type;
  return std::nullopt;
}

std::string edsFallbackText() {
  const auto type = edsFallbackType();
  // The help text reads "none" when no registry record is an EDS file.
  return type ? std::to_string(*type) : std::string("none");
}

}  // namespace

std::string edsHelp() {
  return "Usage: tessaro-cli [--type N] eds PROJECT_DIR OUT.eds\n"
         "       tessaro-cli eds --check FILE.eds\n"
         "\n"
         "Writes the EDS file of the project, as the configurator's EDS step does, to OUT.eds\n"
         "(replaced only when the whole file was made; on an error nothing is written), then\n"
         "checks it and prints what a CANopen tool would object to as warnings. Without --type\n"
         "the product type is the CANopen gateway's (" +
         edsFallbackText() +
         ") when this build's type has no EDS file.\n"
         "  --check   only check FILE: its syntax, the object lists against the object\n"
         "            sections, SubNumber counts, data and access types, PDO mapping flags,\n"
         "            values, COB-IDs and PDO mapping entries. Exit code 1 when it has problems.\n";
}

const char* const kGsdHelp =
    "Usage: tessaro-cli [--type N] gsd PROJECT_DIR OUT.gsd\n"
    "\n"
    "Writes the PROFIBUS GSD file of the project, as the main window's GSD step does:\n"
    "the module check first, then the file. OUT is given the extension .gsd when it\n"
    "does not end with it and names no folder, device or link; an existing file is\n"
    "replaced. Exit code 1, with the message the configurator would show, when the\n"
    "project cannot be described or OUT cannot be written.\n";

namespace {

// "<file>: line N: <problem>" for each problem the EDS check finds in `text`.
void printEdsProblems(const std::vector<EdsProblem>& problems, const fs::path& file, const char* prefix,
                      std::ostream& to) {
  for (const EdsProblem& p : problems)
    to << prefix << displayPath(file) << ": " << (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "")
       << p.message << "\n";
}

int checkEdsFile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return cliUsage(err, "eds --check takes one FILE", edsHelp());
  const fs::path file(args[0]);
  std::error_code ec;
  // 16 << 20 is 16777216 bytes, 16 MiB.
  constexpr std::uintmax_t kLargest = 16u << 20;  // far beyond any EDS file
  // With an error_code, file_size reports failure as the largest uintmax_t, which exceeds the
  // limit, so an unsized file is refused too.
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kLargest) {
    err << "Cannot check " << displayPath(file) << ": it is not a regular file of at most " << kLargest << " bytes.\n";
    return kCliFailed;
  }
  const auto text = readFileBytes(file);
  if (!text) {
    err << "Cannot read the file " << displayPath(file) << "\n";
    return kCliFailed;
  }
  const std::vector<EdsProblem> problems = checkEds(*text);
  printEdsProblems(problems, file, "", out);
  if (problems.empty()) out << displayPath(file) << ": no problems found\n";
  // Any problem at all gives exit 1; the problems go to `out`, not `err`, since they are the
  // command's result.
  return problems.empty() ? kCliOk : kCliFailed;
}

}  // namespace

int runEds(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err) {
  // --check reads no project and ignores --type.
  if (options.flag) return checkEdsFile(args, out, err);
  if (args.size() != 2) return cliUsage(err, "eds takes PROJECT_DIR and OUT.eds", edsHelp());
  int code = kCliOk;
  const auto choice = commandProjectType(options, args[0], err, code);
  if (!choice) return code;
  ProductType type = choice->type;
  // A project that names no type is described as the type that has an EDS file.
  if (!options.type && !choice->named && !findDescriptor(type, DeviceFileKind::EDS))
    type = edsFallbackType().value_or(type);
  const DescriptorRecord* eds = findDescriptor(type, DeviceFileKind::EDS);
  if (!eds) {
    err << "Product type " << type << " has no EDS file.\n";
    return kCliFailed;
  }
  const fs::path target(args[1]);
  const IoResult written = writeDeviceFile(*eds, fs::path(args[0]), target);
  if (!written) {
    err << "The EDS file was not written: " << written.message << "\n";
    return kCliFailed;
  }
  // The written file is read back to report its size and check it; a failed read counts as empty
  // text.
  const std::string text = readFileBytes(target).value_or("");
  out << displayPath(target) << "  " << text.size() << " bytes\n";
  // Problems in the written file go to err as "warning: " lines and never change the exit code 0.
  printEdsProblems(checkEds(text), target, "warning: ", err);
  return kCliOk;
}

int runGsd(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err) {
  constexpr DeviceFileKind kind = DeviceFileKind::GSD;
  if (args.size() != 2) return cliUsage(err, "takes PROJECT_DIR and the file to write", kGsdHelp);
  const fs::path dir(args[0]);
  if (!projectFolderExists(dir, err)) return kCliFailed;
  int code = kCliOk;
  const auto choice = commandProjectType(options, dir, err, code);
  if (!choice) return code;
  const DescriptorRecord* record = findDescriptor(choice->type, kind);
  if (!record) {
    err << "Product type " << choice->type << " has no " << deviceFileKindName(kind) << " file.\n";
    return kCliFailed;
  }
  // The refusal text is the one the configurator's step shows, from the English text table; an
  // empty string means the step may proceed.
  if (const std::string refused = deviceFileStepRefusal(*record, dir, englishTexts()); !refused.empty()) {
    err << refused << "\n";
    return kCliFailed;
  }
  // The target can differ from the operand, so the written path and the printed path and size are
  // those of `target`.
  const fs::path target = withExtension(*record, fs::path(args[1]));
  if (const IoResult written = writeDeviceFile(*record, dir, target); !written) {
    err << written.message << "\n";
    return kCliFailed;
  }
  std::error_code ec;
  out << displayPath(target) << "  " << fs::file_size(target, ec) << " bytes\n";
  return kCliOk;
}

}  // namespace tessaro
