# Sourced by scripts/measure-run and scripts/soak: what /proc says about a
# process, and the arithmetic of CPU use.
#
#   monotonic                  seconds since boot, from a clock that never jumps
#   cpu_ticks PID              user + system time of PID, in clock ticks
#   rss_kib PID FIELD          FIELD of /proc/PID/status (VmRSS, VmHWM), in KiB
#   cpu_percent C0 C1 T0 T1    CPU use in % of one core between two samples

monotonic() { awk '{ print $1 }' /proc/uptime; }

cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }  # the fields after the program name
  awk '{ print $12 + $13 }' <<<"$stat"
}

rss_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

cpu_percent() {
  awk -v c="$(($2 - $1))" -v k="$(getconf CLK_TCK)" -v a="$3" -v b="$4" \
    'BEGIN { printf "%.1f", 100 * c / k / (b - a) }'
}
