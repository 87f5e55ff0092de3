# The configurator. One build serves one product type, from the cache
# variable TESSARO_PRODUCT_TYPE (default 5).
if(TARGET tessaro_shell_ui AND TARGET tessaro_tables_ui)
  add_executable(Tessaro WIN32 ${CMAKE_CURRENT_LIST_DIR}/tessaro_main.cpp)
  target_compile_definitions(Tessaro PRIVATE TESSARO_PRODUCT_TYPE=${TESSARO_PRODUCT_TYPE})
  target_link_libraries(Tessaro PRIVATE tessaro_shell_ui tessaro_tables_ui)
  if(MSVC)
    # Like the programs it replaces, it writes beside itself and starts updaters.
    target_link_options(Tessaro PRIVATE "/MANIFESTUAC:level='requireAdministrator'")
  endif()
endif()
