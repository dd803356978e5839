# Shared part of the two mingw-w64 toolchain files: Debian's cross compilers
# with the posix thread model (std::mutex and std::thread exist there, and
# with static linking the programs still import only system DLLs).
#
# The including file sets VELMORIX_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELMORIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORIX_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VELMORIX_MINGW_TRIPLE}-objdump)

# Headers, libraries and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthreads) linked in, so that
# every program and DLL imports only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
