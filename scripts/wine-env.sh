# Sourced by the scripts that run Windows programs of an x86-64 build tree.
# wine_env X64_BUILD: exports the prefix (inside the build tree), quiet
# debugging, no debugger on a crash (a crashed test program ends and counts
# as failed instead of waiting), and a home whose ALSA default device discards sound, so
# DirectSound works without a sound card; with SOUND_CAPTURE_FILE set it
# also writes the sound into that file.
# wine_session: makes the prefix when missing (with its 32-bit half when
# wine32 is installed; a prefix made before wine32 lacks it and is made
# again), then starts a persistent server that is stopped when the calling
# script exits.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver

wine_env() {
  export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  export HOME="$1/home"
  mkdir -p "$HOME"
  if [ -n "${SOUND_CAPTURE_FILE:-}" ]; then
    # The default device writes what it is given to a file (and discards
    # it): the capture tests read the file under the name this exports.
    printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' \
      "$SOUND_CAPTURE_FILE" > "$HOME/.asoundrc"
    export QUARLS_SOUND_CAPTURE="Z:$(printf '%s' "$SOUND_CAPTURE_FILE" | tr / '\\')"
  else
    echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
  fi
}

wine_session() {
  if [ -x /usr/lib/wine/wine ] && [ -d "$WINEPREFIX" ] \
     && [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -d "$WINEPREFIX" ]; then
    echo "wine: creating prefix $WINEPREFIX (a few minutes with its 32-bit half)"
    "$WINE" wineboot --init >/dev/null 2>&1 || true
  fi
  "$WINESERVER" -p >/dev/null 2>&1
  trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
}
