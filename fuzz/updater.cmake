# fuzz_updater: the CAN updater's automatic sequence against the simulator's
# device model, in virtual time.
include(${CMAKE_CURRENT_LIST_DIR}/add_fuzzer.cmake)
tessaro_add_fuzzer(fuzz_updater
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_fuzz.cpp
  LIBS tessaro_gateway_sim_model tessaro_canupdate tessaro_common)
