# Sourced by scripts/install-wine32 and scripts/wine-run: where the 32-bit
# wine lives. The kernel of the machines this project is built on runs no
# 32-bit x86 code, so Debian's 32-bit wine cannot be installed as a package;
# it is unpacked into a folder of its own (outside any checkout, so that a
# fresh clone reuses it) and runs through qemu's user-mode emulator.
#
#   wine32_dir    the folder: $VELMORIX_WINE32_DIR if set; else
#                 /opt/velmorix-wine32 for root (a CI run as root in a fresh
#                 clone, whatever its HOME), ${XDG_CACHE_HOME:-~/.cache}/
#                 velmorix-wine32 for anyone else
#   wine32_loader the 32-bit wine inside it (a script that starts the real
#                 one under qemu-i386)
#   wine32_ready  true when the folder holds a complete set-up (its stamp)

wine32_dir() {
  if [ -n "${VELMORIX_WINE32_DIR:-}" ]; then
    echo "$VELMORIX_WINE32_DIR"
  elif [ "$(id -u)" -eq 0 ]; then
    echo /opt/velmorix-wine32
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/velmorix-wine32"
  fi
}

wine32_loader() { echo "$(wine32_dir)/usr/lib/wine/wine"; }

# The stamp is written last, after everything else is in place; a folder
# without it (an interrupted set-up) is not used.
wine32_stamp() { echo "$(wine32_dir)/.complete"; }

wine32_ready() { [ -f "$(wine32_stamp)" ] && [ -x "$(wine32_loader)" ]; }
