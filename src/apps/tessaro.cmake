# The configurator. One build serves one product type, from the cache
# variable TESSARO_PRODUCT_TYPE (default 5).
if(TARGET tessaro_shell_ui AND TARGET tessaro_tables_ui AND TARGET tessaro_update_ui)
  # The project dialogs and the update flow wired into the main window; the
  # program and its end-to-end tests link the same library.
  add_library(tessaro_app_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/dialog_wiring.cpp
              ${CMAKE_CURRENT_LIST_DIR}/dialog_wiring.hpp)
  set_target_properties(tessaro_app_dialogs PROPERTIES AUTOMOC ON)
  target_link_libraries(tessaro_app_dialogs PUBLIC tessaro_shell_ui tessaro_tables_ui tessaro_update_ui
                        tessaro_compiler tessaro_descriptors tessaro_platform_shell)

  add_executable(Tessaro WIN32 ${CMAKE_CURRENT_LIST_DIR}/tessaro_main.cpp)
  target_compile_definitions(Tessaro PRIVATE TESSARO_PRODUCT_TYPE=${TESSARO_PRODUCT_TYPE})
  target_link_libraries(Tessaro PRIVATE tessaro_app_dialogs)
  if(MSVC)
    # Like the programs it replaces, it writes beside itself and starts updaters.
    target_link_options(Tessaro PRIVATE "/MANIFESTUAC:level='requireAdministrator'")
  endif()
endif()
