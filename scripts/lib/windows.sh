# Sourced by the scripts that build the Windows programs; needs $root, the
# checkout.
#
#   configure_windows LEG   configures build-LEG/ for LEG win64 (x86-64) or
#                           win32 (i686, warnings are errors) with the leg's
#                           mingw-w64 toolchain file
#
# Optimised like the Linux build, without its debug information, which only
# costs time in a cross build that nobody debugs here. Every script
# configures a leg alike, so that none rebuilds what another has built.
configure_windows() {
  local leg=$1 toolchain extra=()
  case $leg in
  win64) toolchain=mingw-w64-x86_64.cmake ;;
  win32)
    toolchain=mingw-w64-i686.cmake
    extra=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
    ;;
  *)
    echo "unknown Windows leg '$leg' (win64 or win32)" >&2
    return 2
    ;;
  esac
  cmake -S "$root" -B "$root/build-$leg" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${extra[@]}" >/dev/null
}
