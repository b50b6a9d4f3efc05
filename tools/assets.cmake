# The generator of everything the game reads: Data/ (ship, effect and sea
# pictures), the delivered data file, the empty highscore file, and the
# menu picture and sounds compiled into the program.
file(GLOB ASSET_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
add_executable(kaperwind_assets ${ASSET_TOOL_SOURCES})
target_include_directories(kaperwind_assets PRIVATE ${CMAKE_SOURCE_DIR} ${JPEG_INCLUDE_DIR})
target_link_libraries(kaperwind_assets PRIVATE ${JPEG_LIBRARIES})

set(EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded.cpp)
set(DATA_STAMP ${GAME_DIR}/Data/.generated)
add_custom_command(
  OUTPUT ${EMBEDDED_SOURCE} ${DATA_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND kaperwind_assets ${GAME_DIR} ${EMBEDDED_SOURCE}
  DEPENDS kaperwind_assets
  COMMENT "Generating the game's pictures, sounds and data files")
add_custom_target(game_data DEPENDS ${EMBEDDED_SOURCE} ${DATA_STAMP})
