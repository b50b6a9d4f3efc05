# The game's libraries and its core (everything but main), shared by the
# game's build and the fuzz build: the game folder GAME_DIR with the
# generated Data/, and the library kaperwind_core.
set(KAPERWIND_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(KAPERWIND_ROOT ${KAPERWIND_ROOT} ABSOLUTE)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer SDL2_ttf)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Our own frame is stretched by the X server (MIT-SHM and RENDER); the
# monitors come from RandR, which SDL reads only as outputs.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xrender xrandr)
find_package(JPEG REQUIRED)
find_package(FLTK REQUIRED)
find_package(Threads REQUIRED)

# The game's working folder: the program beside its data file, highscore
# file and Data/.
set(GAME_DIR ${CMAKE_BINARY_DIR}/game)
file(MAKE_DIRECTORY ${GAME_DIR})

include(${KAPERWIND_ROOT}/tools/assets.cmake)

file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
  ${KAPERWIND_ROOT}/state/*.cpp ${KAPERWIND_ROOT}/game/*.cpp ${KAPERWIND_ROOT}/sim/*.cpp ${KAPERWIND_ROOT}/menu/*.cpp
  ${KAPERWIND_ROOT}/files/*.cpp ${KAPERWIND_ROOT}/lan/*.cpp ${KAPERWIND_ROOT}/platform/*/*.cpp
  ${KAPERWIND_ROOT}/platform/screen/own_frame/*.cpp)
list(REMOVE_ITEM CORE_SOURCES ${KAPERWIND_ROOT}/game/main.cpp)
add_library(kaperwind_core STATIC ${CORE_SOURCES} ${EMBEDDED_SOURCE})
target_include_directories(kaperwind_core PUBLIC ${KAPERWIND_ROOT} PRIVATE ${FLTK_INCLUDE_DIR})
target_link_libraries(kaperwind_core PUBLIC PkgConfig::SDL2 PkgConfig::FONTCONFIG PkgConfig::X11
  ${JPEG_LIBRARIES} ${FLTK_LIBRARIES} Threads::Threads)
add_dependencies(kaperwind_core game_data)
