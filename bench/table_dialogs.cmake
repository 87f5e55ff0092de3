# The table windows of the Modbus master gateway: how long a full request
# table and the map window with many frames take to open, and a full table to
# validate (offscreen).
if(TARGET tessaro_tables_ui)
  add_executable(bench_table_dialogs ${CMAKE_CURRENT_LIST_DIR}/table_dialogs.cpp)
  target_link_libraries(bench_table_dialogs PRIVATE tessaro_tables_ui benchmark::benchmark)
endif()
