# Sourced by scripts/install-windows-deps and cmake/mosquitto-windows.cmake
# (through bash): where the Windows builds' libmosquitto and OpenSSL live.
# Debian has no mingw-w64 build of either; scripts/install-windows-deps
# cross-builds them from Debian's own source packages into a folder of their
# own (outside any checkout, so that a fresh clone reuses it):
#
#   windeps_dir     the folder: $VELMORIX_WINDEPS_DIR if set; else
#                   /opt/velmorix-windeps for root, ${XDG_CACHE_HOME:-~/.cache}/
#                   velmorix-windeps for anyone else. It holds, per target
#                   (x86_64-w64-mingw32, i686-w64-mingw32), include/ and lib/
#                   (libmosquitto_static.a, libssl.a, libcrypto.a); licenses/,
#                   the licence texts of both; versions, the source packages
#                   built
#   windeps_stamp   the stamp, written last: the recipe of a complete folder
#   windeps_ready   true when the folder is complete (its stamp)

windeps_dir() {
  if [ -n "${VELMORIX_WINDEPS_DIR:-}" ]; then
    echo "$VELMORIX_WINDEPS_DIR"
  elif [ "$(id -u)" -eq 0 ]; then
    echo /opt/velmorix-windeps
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/velmorix-windeps"
  fi
}

windeps_stamp() { echo "$(windeps_dir)/.complete"; }

windeps_ready() { [ -f "$(windeps_stamp)" ]; }
