#!/usr/bin/env bash
# Renders one sample: Csound plays the shared orchestra with the sample's score, SoX turns the result
# into 16-bit 44.1 kHz mono PCM WAV at the common loudness, and the file is checked before it replaces
# the old one (temp file + rename: a failed render never leaves a half-written sample behind).
# usage: render_sound.sh ORCHESTRA SCORE OUT.wav
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: render_sound.sh ORCHESTRA SCORE OUT.wav" >&2; exit 2; }
orchestra=$1 score=$2 out=$3
name=$(basename "$out" .wav)

# Every sample is brought to the same RMS level unless that would push its peak over the ceiling;
# clicks and taps then end up peak-limited, which is what they should be.
target_rms=-20
ceiling=-1
rms_min=-34 rms_max=-14

mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/.snd-$name-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Float output, so nothing clips inside Csound; the level is set afterwards.
if ! csound -d -m0 --nodisplays -W -f -r 44100 -k 4410 -o "$work/raw.wav" "$orchestra" "$score" \
    >"$work/csound.log" 2>&1 || grep -qE '(^|[^0-9])[1-9][0-9]* errors in performance' "$work/csound.log"; then
  tail -20 "$work/csound.log" >&2
  echo "render_sound: $name: Csound failed" >&2
  exit 1
fi

# "peak rms" in dBFS.
levels() { sox -V1 -R "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} END {print p, r}'; }

read -r peak rms < <(levels "$work/raw.wav")
if [[ $peak == -inf || $rms == -inf ]] || awk -v p="$peak" 'BEGIN {exit !(p < -60)}'; then
  echo "render_sound: $name: the score renders silence" >&2
  exit 1
fi
gain=$(awk -v p="$peak" -v r="$rms" -v t="$target_rms" -v c="$ceiling" \
  'BEGIN {a = t - r; b = c - p; printf "%.3f", (a < b ? a : b)}')
# -D: no dither (it is random noise, and renders must come out the same every time).
sox -V1 -R -D "$work/raw.wav" -b 16 -e signed-integer -c 1 -r 44100 "$work/final.wav" gain "$gain"

read -r peak rms < <(levels "$work/final.wav")
if ! awk -v p="$peak" -v r="$rms" -v c="$ceiling" -v lo="$rms_min" -v hi="$rms_max" \
    'BEGIN {exit !(p <= c + 0.05 && r >= lo && r <= hi)}'; then
  echo "render_sound: $name: peak $peak dBFS, RMS $rms dBFS: outside the ceiling $ceiling or the RMS range $rms_min..$rms_max" >&2
  exit 1
fi
mv -f "$work/final.wav" "$out"
