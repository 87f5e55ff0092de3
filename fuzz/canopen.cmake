# fuzz_canopen: libFuzzer over the CANopen gateway's image, its dump, its EDS
# writer and the EDS conformance check.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_canopen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/canopen_fuzz.cpp
  LIBS tessaro_descriptors tessaro_compiler tessaro_shell tessaro_common)
