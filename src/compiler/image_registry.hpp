#pragma once
// One record per product type whose configuration image exists: how it is
// built and how its bank files are decoded. The bank file names come from
// the product catalogue. `Build_Bank`, tessaro-cli build/check/dump and
// "Update Device" reach an image only through this registry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/bank_set.hpp"
#include "compiler/project_source.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

// A bank file handed to a dump: `bankFile` is the catalogue name it stands
// for ("bank2.bin"), `name` what to call it in the output (its path).
struct BankInput {
  std::string bankFile;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

enum class DumpFormat { Text, Json };

struct DumpReport {
  std::string output;
  bool ok = false;  // the banks are consistent
};

struct ImageRecord {
  ProductType type;
  // Throws BuildError; the banks in the catalogue's order.
  BankSet (*build)(const ProjectSource& project);
  // Decodes and checks the banks given (any subset of the type's bank files).
  DumpReport (*dump)(const std::vector<BankInput>& banks, DumpFormat format);
  // The largest size any bank file of the type may have, in bytes: a dump
  // refuses bigger input before reading it.
  std::size_t largestBank;
};

// nullptr while the image of the type is not available.
const ImageRecord* findImage(ProductType type);
const std::vector<ImageRecord>& imageRegistry();

// The catalogue's bank file names of the type, in the order they are written.
std::vector<std::string> bankFilesOf(ProductType type);

}  // namespace tessaro
