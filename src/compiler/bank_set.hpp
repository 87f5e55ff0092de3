#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

// One bank file of a build: its name in the project's bin folder and its bytes.
struct BankFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The bank files of one build, in the order they are written.
using BankSet = std::vector<BankFile>;

}  // namespace tessaro
