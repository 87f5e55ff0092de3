# CAN_40806_Update: the CAN updater (window and console front end).
if(TARGET tessaro_canupdate_ui)
  add_executable(CAN_40806_Update ${CMAKE_CURRENT_LIST_DIR}/can_40806_update_main.cpp)
  target_link_libraries(CAN_40806_Update PRIVATE tessaro_canupdate_ui tessaro_platform_serial Qt6::Widgets)
endif()
