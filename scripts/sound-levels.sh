#!/usr/bin/env bash
# How loud the effects are against the music at the default volumes, as heard: the window
# game plays level 2 from the main menu (a click on Levels and on the level, one shot that
# banks once and kills) twice through OpenAL's wave-file backend, once with the music alone
# and once with the effects alone, and scripts/sound-levels.py reads the two recordings.
#
#   bash scripts/sound-levels.sh            prints the figures (docs/art.md keeps them)
#   bash scripts/sound-levels.sh --check    fails unless every sound heard (the clicks, the
#                                           shot, the ricochet, the kill, the win...) stands
#                                           6 dB or more above the music, peak and RMS
#
# The recordings are named in order of the game's sounds. On a busy machine the wave writer
# can fall behind and sounds run together; the figures are then of what ran together, named
# "sound N", and the check still holds each of them to the same 6 dB.
#
# BUILD_DIR chooses the build; without a display it starts an Xvfb of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=${BUILD_DIR:-build}/bankshot
[[ -x $BIN ]] || { echo "sound-levels.sh: $BIN is not built" >&2; exit 1; }
WORK=$(mktemp -d)
XVFB=
cleanup() {
  [[ -n $XVFB ]] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
  XVFB=$!
  for _ in $(seq 50); do [[ -s $WORK/display ]] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$WORK/display")
fi

# In the script's 1920x1080 screen: Levels, then level 2's tile; then level 2's stored shot.
cat >"$WORK/play.json" <<'JSON'
{"events": [
 {"t": 1.3, "type": "down", "screen": [960, 545]}, {"t": 1.4, "type": "up"},
 {"t": 2.0, "type": "down", "screen": [660, 700]}, {"t": 2.1, "type": "up"},
 {"t": 4.5, "type": "down", "world": [-1.0364, -4.7406]}, {"t": 4.6, "type": "up"}
]}
JSON

# record NAME FLOATS: one game with these stored volumes (level 1 already won), into NAME.wav.
record() {
  local dir=$WORK/$1
  mkdir -p "$dir/data"
  printf '{"floats": {%s}, "ints": {"level1": 1}}\n' "$2" >"$dir/data/prefs.json"
  printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$dir/$1.wav" >"$dir/alsoft.conf"
  ALSOFT_CONF=$dir/alsoft.conf "$BIN" play --scene MainMenu --data-dir "$dir/data" \
    --input "$WORK/play.json" >"$dir/log" 2>&1 &
  local game=$!
  # Level 2 is won once its medals are stored; the fanfare and the count-up follow.
  for _ in $(seq 600); do
    grep -q '"level2"' "$dir/data/prefs.json" 2>/dev/null && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  sleep 5
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  grep -q '"level2"' "$dir/data/prefs.json" || { echo "sound-levels.sh: level 2 was not won" >&2; cat "$dir/log" >&2; exit 1; }
  cp "$dir/$1.wav" "$WORK/$1.wav"
}
# The main menu stores the sound slider's value; the music's key is left unset as on a
# fresh game, so it plays at the slider's own 0.5.
record music '"SoundVolume": 0'
record effects '"SoundVolume": 0.5, "MusicVolume": 0'

python3 "$ROOT/scripts/sound-levels.py" "$WORK/effects.wav" "$WORK/music.wav" >"$WORK/figures"
# Named only when every sound came apart: two clicks, shot, ricochet, kill, win, count-up.
if (($(grep -c ' at ' "$WORK/figures") >= 7)); then
  python3 "$ROOT/scripts/sound-levels.py" "$WORK/effects.wav" "$WORK/music.wav" click click shot \
    ricochet kill win >"$WORK/figures"
fi
cat "$WORK/figures"
if [[ ${1:-} == --check ]]; then
  (($(grep -c ' at ' "$WORK/figures") >= 3)) || { echo "sound-levels.sh: too few sounds heard" >&2; exit 1; }
  while read -r line; do
    above=$(sed -E 's/.*by +(-?[0-9.]+) dB \(peaks\), +(-?[0-9.]+) dB \(RMS\)/\1 \2/' <<<"$line")
    read -r peak rms <<<"$above"
    awk -v p="$peak" -v r="$rms" 'BEGIN { exit !(p >= 6 && r >= 6) }' ||
      { echo "sound-levels.sh: only $peak dB (peaks) and $rms dB (RMS) above the music: $line" >&2; exit 1; }
  done < <(grep ' at ' "$WORK/figures")
  echo "sound-levels.sh: every sound stands 6 dB or more above the music"
fi
