# libmosquitto for the Windows builds: the imported target velmorix::mosquitto,
# the static libmosquitto with the static OpenSSL it uses for mqtts and the
# Windows libraries both need, from the folder that scripts/install-windows-deps
# cross-builds them into (scripts/lib/windeps.sh names it; the cache variable
# VELMORIX_WINDEPS_DIR chooses another). The toolchain file's
# VELMORIX_MINGW_TRIPLE picks the target's part of it.
#
# Also sets VELMORIX_WINDEPS_LICENSES, the folder of their licence texts that
# the zips install.

if(TARGET velmorix::mosquitto)
  return()
endif()
if(NOT VELMORIX_MINGW_TRIPLE)
  message(FATAL_ERROR "mosquitto-windows.cmake: a build with the mingw-w64 toolchain files of cmake/ only")
endif()

if(NOT VELMORIX_WINDEPS_DIR)
  execute_process(
    COMMAND bash -c ". '${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/windeps.sh' && windeps_dir"
    OUTPUT_VARIABLE windeps_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(VELMORIX_WINDEPS_DIR ${windeps_dir} CACHE PATH
      "libmosquitto and OpenSSL cross-built for Windows (scripts/install-windows-deps)")
endif()

set(windeps ${VELMORIX_WINDEPS_DIR}/${VELMORIX_MINGW_TRIPLE})
# The stamp is written last: a folder without it is an interrupted build.
if(NOT EXISTS ${VELMORIX_WINDEPS_DIR}/.complete OR NOT EXISTS ${windeps}/lib/libmosquitto_static.a)
  message(FATAL_ERROR
    "libmosquitto and OpenSSL for ${VELMORIX_MINGW_TRIPLE} are not built in ${VELMORIX_WINDEPS_DIR}: "
    "run scripts/install-deps (or scripts/install-windows-deps)")
endif()

foreach(library mosquitto_static ssl crypto)
  add_library(velmorix_windeps_${library} STATIC IMPORTED GLOBAL)
  set_target_properties(velmorix_windeps_${library} PROPERTIES IMPORTED_LOCATION ${windeps}/lib/lib${library}.a)
endforeach()

add_library(velmorix::mosquitto INTERFACE IMPORTED GLOBAL)
# (An imported target's headers are system headers: their warnings are not
# the program's.)
target_include_directories(velmorix::mosquitto INTERFACE ${windeps}/include)
# mosquitto.h declares its functions as imported from a DLL unless told that
# the library is linked statically.
target_compile_definitions(velmorix::mosquitto INTERFACE LIBMOSQUITTO_STATIC)
# In link order: libmosquitto needs OpenSSL and Winsock; OpenSSL needs
# Winsock and advapi32 (the event log, the registry); winpthreads comes with
# the toolchain's -static. Neither user32 nor crypt32 (scripts/install-windows-deps
# builds OpenSSL without them): the reader stays a console program that gets
# log-off and shutdown events.
target_link_libraries(velmorix::mosquitto INTERFACE
  velmorix_windeps_mosquitto_static velmorix_windeps_ssl velmorix_windeps_crypto
  ws2_32 advapi32 pthread)

set(VELMORIX_WINDEPS_LICENSES ${VELMORIX_WINDEPS_DIR}/licenses)
