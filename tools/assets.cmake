# The generator of everything the game reads: Data/ (ship, effect and sea
# pictures), the delivered data file, the empty highscore file, and the
# menu picture and sounds compiled into the program; besides, what an
# installed copy ships (DELIVERY_DIR: the pristine data and highscore
# files and the desktop icon).
find_package(PNG REQUIRED)
file(GLOB ASSET_TOOL_SOURCES CONFIGURE_DEPENDS ${KAPERWIND_ROOT}/tools/*.cpp)
add_executable(kaperwind_assets ${ASSET_TOOL_SOURCES})
target_include_directories(kaperwind_assets PRIVATE ${KAPERWIND_ROOT} ${JPEG_INCLUDE_DIR})
target_link_libraries(kaperwind_assets PRIVATE ${JPEG_LIBRARIES} PNG::PNG)

set(EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded.cpp)
set(DATA_STAMP ${GAME_DIR}/Data/.generated)
set(DELIVERY_DIR ${CMAKE_BINARY_DIR}/delivery)
add_custom_command(
  OUTPUT ${EMBEDDED_SOURCE} ${DATA_STAMP} ${DELIVERY_DIR}/Kaperwind-SchiffDaten.ini
    ${DELIVERY_DIR}/Kaperwind-Highscore.prefs
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND kaperwind_assets ${GAME_DIR} ${EMBEDDED_SOURCE} ${DELIVERY_DIR}
  DEPENDS kaperwind_assets
  COMMENT "Generating the game's pictures, sounds and data files")
add_custom_target(game_data DEPENDS ${EMBEDDED_SOURCE} ${DATA_STAMP}
  ${DELIVERY_DIR}/Kaperwind-SchiffDaten.ini)
