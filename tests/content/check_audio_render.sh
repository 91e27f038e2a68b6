#!/usr/bin/env bash
# The audio render scripts on made-up sources: a bad source fails with a message and leaves neither
# an output nor a temporary behind, renders are byte-for-byte repeatable, and a looping tune comes out
# exactly as long as the bars it declares.
# usage: check_audio_render.sh SCRIPTS_DIR ORCHESTRA SOUNDFONT
set -uo pipefail
scripts=$1 orchestra=$2 soundfont=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

mkdir -p "$work/out"
printf '; nothing but a rest\ni "Tone" 0 0.2 440 440 0 0.01 0 0 1 0\n' >"$work/silent.sco"
printf 'i "NoSuchInstrument" 0 0.2 440\n' >"$work/unknown.sco"
# Noise of every kind too: a generator seeded from the clock would show here.
printf '; a good one\ni "Bell" 0 0.3 880 0.4 2 1 0.28\ni "Air" 0 0.3 400 2000 700 0.8 0.7 0.45 1\ni "Crowd" 0 0.3 90 2500 1 0.05\ni "Crunch" 0 0.2 40 2600 0.7 180\n' >"$work/good.sco"
for bad in silent unknown; do
  "$scripts/render_sound.sh" "$orchestra" "$work/$bad.sco" "$work/out/$bad.wav" 2>"$work/$bad.err"
  status=$?
  check "$bad score fails the render" "[[ $status -ne 0 ]]"
  check "$bad score says why" "grep -q 'render_sound: $bad' '$work/$bad.err'"
  check "$bad score leaves no file" "[[ ! -e '$work/out/$bad.wav' ]]"
done
"$scripts/render_sound.sh" "$orchestra" "$work/good.sco" "$work/out/a.wav"
"$scripts/render_sound.sh" "$orchestra" "$work/good.sco" "$work/out/b.wav"
check "a sample renders the same twice" "cmp -s '$work/out/a.wav' '$work/out/b.wav'"

# Two bars of 4/4 at 120 a quarter: exactly 4 s, the last note ringing on past the loop point.
cat >"$work/loop.abc" <<'ABC'
X:1
T:loop
% loop-bars: 2
M:4/4
L:1/8
Q:1/4=120
K:C
%%MIDI program 12
c2 e2 g2 e2 | c'8 |]
ABC
printf 'X:1\nT:broken\nK:C\n' >"$work/broken.abc"
"$scripts/render_music.sh" "$work/loop.abc" "$soundfont" "$work/out/loop.ogg"
length=$(soxi -s "$work/out/loop.ogg" 2>/dev/null || echo 0)
check "a looping tune is exactly its bars long ($length samples)" "[[ $length -eq 176400 ]]"
cp "$work/out/loop.ogg" "$work/first.ogg"
"$scripts/render_music.sh" "$work/loop.abc" "$soundfont" "$work/out/loop.ogg"
check "a track renders the same twice" "cmp -s '$work/first.ogg' '$work/out/loop.ogg'"
"$scripts/render_music.sh" "$work/broken.abc" "$soundfont" "$work/out/broken.ogg" 2>"$work/broken.err"
status=$?
check "a tune without notes fails the render" "[[ $status -ne 0 ]]"
check "it says why" "grep -q 'render_music: broken: the tune renders silence' '$work/broken.err'"
check "it leaves no file" "[[ ! -e '$work/out/broken.ogg' ]]"
check "no temporary folders are left" "[[ -z \$(find '$work/out' -name '.*' -mindepth 1) ]]"
exit $((failures > 0))
