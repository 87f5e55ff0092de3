# fuzz_eds_check: the EDS conformance check on files of any content.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_eds_check
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/eds_check_fuzz.cpp
  LIBS tessaro_descriptors tessaro_compiler tessaro_tables tessaro_shell tessaro_common)
