# Sourced by scripts/measure-run and scripts/soak: what /proc says about a
# process, and the arithmetic of CPU use.
#
#   monotonic                  seconds since boot, from a clock that never jumps
#   cpu_ns PID                 time PID's threads have run on a CPU, in ns
#                              (the scheduler's own account, exact to the
#                              nanosecond, where the user and system times
#                              of /proc/PID/stat count whole clock ticks;
#                              printed with %.0f, as mawk's %d stops at 2^31)
#   rss_kib PID FIELD          FIELD of /proc/PID/status (VmRSS, VmHWM), in KiB
#   cpu_percent N0 N1 T0 T1    CPU use in % of one core between two samples
#                              N0, N1 (cpu_ns) taken at T0, T1 (monotonic)

monotonic() { awk '{ print $1 }' /proc/uptime; }

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }

rss_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

cpu_percent() {
  awk -v n="$(($2 - $1))" -v a="$3" -v b="$4" 'BEGIN { printf "%.2f", 100 * n / 1e9 / (b - a) }'
}
