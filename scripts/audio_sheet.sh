#!/usr/bin/env bash
# Draws a spectrogram of every built sound and music track into one PNG, each titled with its length,
# peak and RMS level, so that clipping, silence and uneven loudness show at a glance.
# usage: audio_sheet.sh DATA_DIR OUT.png
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: audio_sheet.sh DATA_DIR OUT.png" >&2; exit 2; }
data=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

picture() { # file width height picture
  local summary
  summary=$(sox -V1 "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {p=$4} /^RMS lev dB/ {r=$4} /^Length s/ {l=$3}
    END {printf "%.2f s, peak %s dBFS, RMS %s dBFS", l, p, r}')
  # Mixed to mono: one picture per file is enough to judge it.
  sox -V1 "$1" -n remix - spectrogram -x "$2" -y "$3" -z 90 -t "$(basename "$1")" -c "$summary" -o "$4"
}

shopt -s nullglob
sounds=("$data"/sounds/*.wav)
tracks=("$data"/music/*.ogg)
((${#sounds[@]} + ${#tracks[@]} > 0)) || { echo "audio_sheet: nothing built in $data" >&2; exit 1; }
parts=()
if ((${#sounds[@]})); then
  for f in "${sounds[@]}"; do picture "$f" 320 129 "$work/s-$(basename "$f" .wav).png"; done
  montage "$work"/s-*.png -tile 6x -geometry +2+2 -background black "$work/sounds.png"
  parts+=("$work/sounds.png")
fi
if ((${#tracks[@]})); then
  for f in "${tracks[@]}"; do picture "$f" 1600 129 "$work/m-$(basename "$f" .ogg).png"; done
  montage "$work"/m-*.png -tile 1x -geometry +2+2 -background black "$work/music.png"
  parts+=("$work/music.png")
fi
convert "${parts[@]}" -background black -append +repage "$out.tmp.png"
mv -f "$out.tmp.png" "$out"
echo "audio_sheet: $out"
