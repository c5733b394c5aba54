#!/usr/bin/env bash
# Makes tone.ogg, the Ogg Vorbis file the sound tests and the demo play: 1.5 s
# of two rising sine tones (left and right), 44100 Hz stereo, fading out at
# the end, encoded at the lowest quality. Needs python3 and oggenc
# (Debian's vorbis-tools); the file is kept in the repository, so builds and
# tests do not need either.
set -euo pipefail
cd "$(dirname "$0")"
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
python3 - "$wav" <<'PY'
import math, struct, sys, wave
rate, n = 44100, int(44100 * 1.5)
out = wave.open(sys.argv[1], "wb")
out.setnchannels(2); out.setsampwidth(2); out.setframerate(rate)
frames = bytearray()
for i in range(n):
    t = i / rate
    f = 330 + 220 * t
    fade = min(1, (1.5 - t) * 8)
    frames += struct.pack("<hh", int(12000 * math.sin(2 * math.pi * f * t) * fade),
                          int(9000 * math.sin(2 * math.pi * f * 1.5 * t) * fade))
out.writeframes(bytes(frames))
out.close()
PY
oggenc -Q -q 0 -o tone.ogg "$wav"
