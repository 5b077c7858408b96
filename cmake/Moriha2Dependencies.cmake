# Libraries from Debian that the tree builds against. scripts/test installs them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Iconv REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)

# libmp3lame ships no pkg-config file.
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
add_library(Mp3Lame::Mp3Lame UNKNOWN IMPORTED)
set_target_properties(Mp3Lame::Mp3Lame PROPERTIES IMPORTED_LOCATION ${MP3LAME_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${MP3LAME_INCLUDE_DIR})

if(MORIHA2_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(MORIHA2_BUILD_BENCH AND NOT MORIHA2_FUZZ)
  find_package(benchmark REQUIRED)
endif()
