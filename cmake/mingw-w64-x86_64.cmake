# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads flavour).
# The programs are linked statically, and ctest runs them under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MAVELO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MAVELO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MAVELO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MAVELO_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${MAVELO_MINGW_PREFIX}-gcc-posix)

# Libraries built for Windows by scripts/build-windows.sh live in MAVELO_WINDOWS_DEPS;
# that script points pkg-config at them (PKG_CONFIG_LIBDIR).
if(NOT MAVELO_WINDOWS_DEPS)
  set(MAVELO_WINDOWS_DEPS "$ENV{MAVELO_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${MAVELO_MINGW_PREFIX} ${MAVELO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
