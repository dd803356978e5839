# libmosquitto for the reader's MQTT publisher, as the imported target
# velmorix::mosquitto. Linux: from pkg-config (Debian: libmosquitto-dev).
# Windows: mosquitto-windows.cmake beside this file, when it is there, makes
# the same target from the cross-built cache folder. Without the target the
# reader builds without MQTT, and --mqtt says so.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/mosquitto-windows.cmake OPTIONAL)
elseif(NOT TARGET velmorix::mosquitto)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(VELMORIX_MOSQUITTO QUIET IMPORTED_TARGET libmosquitto)
    if(VELMORIX_MOSQUITTO_FOUND)
      add_library(velmorix::mosquitto ALIAS PkgConfig::VELMORIX_MOSQUITTO)
    endif()
  endif()
endif()
if(NOT TARGET velmorix::mosquitto)
  message(STATUS "libmosquitto not found: velmorix-read is built without MQTT")
endif()
