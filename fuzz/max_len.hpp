#pragma once
// libFuzzer caps its inputs at the size of the largest seed unless -max_len
// says otherwise. The targets whose interesting inputs are large (projects at
// the compiler's capacities, full banks) name their own limit with
// TESSARO_FUZZ_MAX_LEN(bytes); a -max_len on the command line still wins.
#include <cstring>
#include <string>
#include <vector>

namespace tessaro::fuzz {

inline void addMaxLen(int* argc, char*** argv, std::size_t bytes) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
  static std::string flag = "-max_len=" + std::to_string(bytes);
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

}  // namespace tessaro::fuzz

#define TESSARO_FUZZ_MAX_LEN(bytes)                              \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { \
    tessaro::fuzz::addMaxLen(argc, argv, bytes);                 \
    return 0;                                                    \
  }
