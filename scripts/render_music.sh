#!/usr/bin/env bash
# Renders one music track: abc2midi turns the ABC tune into MIDI, FluidSynth plays it with a General MIDI
# SoundFont, SoX sets the level and shapes the ends, oggenc writes one Ogg Vorbis stream (temp file +
# rename). A looping tune declares "% loop-bars: N" (its length without the tail): the ringing that
# spills past the loop point is mixed back into the start, so the track loops without a seam.
# usage: render_music.sh TUNE.abc SOUNDFONT.sf2 OUT.ogg
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: render_music.sh TUNE.abc SOUNDFONT.sf2 OUT.ogg" >&2; exit 2; }
abc=$1 soundfont=$2 out=$3
name=$(basename "$out" .ogg)

target_rms=-19
ceiling=-1.5

mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$(dirname "$out")/.mus-$name-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "render_music: $name: $*" >&2; exit 1; }

abc2midi "$abc" -o "$work/tune.mid" -silent >"$work/abc2midi.log" 2>&1 || true
if [[ ! -s "$work/tune.mid" ]] || grep -qi "^error" "$work/abc2midi.log"; then
  cat "$work/abc2midi.log" >&2
  fail "abc2midi failed"
fi
# Float output: the SoundFont's voices may sum over full scale before the level is set.
fluidsynth -n -i -q -g 0.4 -r 44100 -O float -T wav -F "$work/raw.wav" \
  -o synth.reverb.active=1 -o synth.chorus.active=0 "$soundfont" "$work/tune.mid" >"$work/fluid.log" 2>&1 \
  || { cat "$work/fluid.log" >&2; fail "fluidsynth failed"; }

levels() { sox -V1 "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} END {print p, r}'; }
read -r peak rms < <(levels "$work/raw.wav")
# Under -60 dBFS is only reverb noise and rounding: a tune with no notes.
awk -v p="${peak:--inf}" 'BEGIN {exit !(p != "-inf" && p > -60)}' || fail "the tune renders silence"

loop_bars=$(sed -n 's/^% *loop-bars: *\([0-9]*\).*/\1/p' "$abc" | head -1)
if [[ -n $loop_bars ]]; then
  # One bar in seconds from the metre (M:a/b) and the tempo (Q:c/d=bpm).
  bar=$(awk -F'[:/= ]+' '/^M:/ && !m {m = $2 / $3} /^Q:/ && !q {q = $2 / $3; bpm = $4}
        END {printf "%.6f", m / q * 60 / bpm}' "$abc")
  period=$(awk -v b="$bar" -v n="$loop_bars" 'BEGIN {printf "%.6f", b * n}')
  sox -V1 "$work/raw.wav" "$work/body.wav" trim 0 "$period"
  sox -V1 "$work/raw.wav" "$work/tail.wav" trim "$period"
  sox -V1 -m "$work/body.wav" "$work/tail.wav" "$work/shaped.wav"
  length=$(soxi -D "$work/shaped.wav")
  awk -v l="$length" -v p="$period" 'BEGIN {exit !(l - p < 0.001 && p - l < 0.001)}' \
    || fail "the ringing past the loop point is longer than the loop ($length s against $period s)"
else
  # A tune that ends: drop the silence after the last ring and fade the very end.
  sox -V1 "$work/raw.wav" "$work/trimmed.wav" reverse silence 1 0.01 -60d reverse
  sox -V1 "$work/trimmed.wav" "$work/shaped.wav" fade t 0.005 -0 0.4
fi

read -r peak rms < <(levels "$work/shaped.wav")
gain=$(awk -v p="$peak" -v r="$rms" -v t="$target_rms" -v c="$ceiling" \
  'BEGIN {a = t - r; b = c - p; printf "%.3f", (a < b ? a : b)}')
# -D: no dither, so that renders come out the same every time.
sox -V1 -D "$work/shaped.wav" -b 16 -e signed-integer -r 44100 "$work/final.wav" gain "$gain"
# A serial number from the name: a random one would make every render differ.
serial=$(( $(printf '%s' "$name" | cksum | cut -d' ' -f1) % 2147483647 ))
oggenc -Q -q 4 -s "$serial" -o "$work/final.ogg" "$work/final.wav"
mv -f "$work/final.ogg" "$out"
