# fuzz_tables: every table window of every product type: the table files,
# their validators, the map dialog's model, the checks of the windows that
# are not one grid, and the save/load round trips.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_tables
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables_fuzz.cpp
  LIBS tessaro_tables tessaro_shell tessaro_common)
