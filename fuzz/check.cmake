# fuzz_check: tessaro-cli check on projects of every product type, against
# the build's verdict.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_check
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_fuzz.cpp
  LIBS tessaro_cli tessaro_descriptors tessaro_compiler tessaro_tables tessaro_shell tessaro_common)
