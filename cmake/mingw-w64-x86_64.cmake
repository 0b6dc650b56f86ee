# Cross build of the Windows programs with Debian's MinGW-w64 (posix threads) for 64-bit Windows 10
# and later. The libraries the programs link come from scripts/windows-deps.sh, which builds them
# into PLAINLEAF_DEPS_PREFIX; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLAINLEAF_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLAINLEAF_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLAINLEAF_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PLAINLEAF_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${PLAINLEAF_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PLAINLEAF_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLAINLEAF_DEPS_PREFIX)
if(NOT PLAINLEAF_DEPS_PREFIX AND DEFINED ENV{PLAINLEAF_DEPS_PREFIX})
  set(PLAINLEAF_DEPS_PREFIX $ENV{PLAINLEAF_DEPS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${PLAINLEAF_MINGW_TRIPLET} ${PLAINLEAF_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries only, never the build machine's.
if(PLAINLEAF_DEPS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${PLAINLEAF_DEPS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# The Windows 10 API with wide-character names, and a runtime linked in, so that no MinGW DLL has
# to travel with the programs. A program with a wide entry point (wmain, wWinMain) links with
# -municode itself: the test programs keep GoogleTest's main.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE")
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools built here run through Wine.
find_program(PLAINLEAF_WINE NAMES wine wine64)
if(PLAINLEAF_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLAINLEAF_WINE})
endif()

# zlib linked in as well, not as zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
