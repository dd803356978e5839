# Sourced by scripts/install-wine32 and scripts/install-windows-deps: apt-get
# through a private configuration (its own source list, package lists and
# cache), so that downloading Debian packages or source packages leaves the
# machine's apt state as it is and installs nothing.
#
#   machine_debian_sources   the machine's enabled Debian sources (one-line
#                            and deb822 formats, types deb), one line per
#                            mirror and suite, fields separated by tabs:
#                            KEYRING URI SUITE COMPONENTS (KEYRING is the
#                            source's signed-by file, or - when it has none).
#                            Read from the machine's own configuration, so
#                            that no mirror's name is written into the project
#   private_apt WORK         makes WORK/apt/ and sets the array apt_options
#                            for apt-get and apt-cache: source list
#                            WORK/apt/sources.list (the caller writes it),
#                            lists and cache under WORK/apt/

machine_debian_sources() {
  local files=() f
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk '
    function emit(types, uris, suites, comps, key,   n, s, i, j, us, ss) {
      if (types !~ /(^| )deb( |$)/) return
      n = split(uris, us, " "); s = split(suites, ss, " ")
      for (i = 1; i <= n; i++)
        for (j = 1; j <= s; j++)
          print (key != "" ? key : "-") "\t" us[i] "\t" ss[j] "\t" comps
    }
    function flush() {
      if (enabled != "no" && uris != "") emit(types, uris, suites, comps, key)
      types = uris = suites = comps = key = enabled = ""
    }
    # deb822 stanzas (*.sources): fields up to a blank line.
    FILENAME ~ /\.sources$/ {
      if (FILENAME != last) { flush(); last = FILENAME }
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/ || $0 ~ /^[ \t]/) next   # comments, continued fields (an inline key)
      field = tolower($1); sub(/:$/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "signed-by" && value ~ /^\//) key = value
      else if (field == "enabled") enabled = tolower(value)
      next
    }
    # One-line format: deb [options] uri suite components...
    /^deb[ \t]/ {
      flush(); last = FILENAME
      line = $0; key = ""
      if (match(line, /\[[^]]*\]/)) {
        options = substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
        if (match(options, /signed-by=[^ \t]+/)) key = substr(options, RSTART + 10, RLENGTH - 10)
      }
      split(line, w, /[ \t]+/)
      comps = ""
      for (i = 4; i in w; i++) comps = comps (comps == "" ? "" : " ") w[i]
      emit("deb", w[2], w[3], comps, key)
      next
    }
    END { flush() }
  ' "${files[@]}"
}

private_apt() {
  local work=$1
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
  apt_options=(
    -o Dir::Etc::SourceList="$work/apt/sources.list"
    -o Dir::Etc::SourceParts="$work/apt/parts"
    -o Dir::State::Lists="$work/apt/lists"
    -o Dir::Cache="$work/apt/cache"
    -o Debug::NoLocking=true
  )
  # As root, apt hands downloads to its user _apt, who cannot write into a
  # private (mode 700) folder: download as root.
  if [ "$(id -u)" -eq 0 ]; then
    apt_options+=(-o APT::Sandbox::User=root)
  fi
}
