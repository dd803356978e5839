# 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Its programs run here under Debian's 32-bit wine through qemu-i386, through
# scripts/wine32-run (scripts/install-wine32 sets that wine up).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORIX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32-run)

# Double arithmetic in SSE2, as on x86-64: with the x87 a double
# intermediate would silently keep extended precision between statements,
# and the floating-point rules would give other results than on x86-64.
# (The rules' own extended intermediates are long double either way.)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
