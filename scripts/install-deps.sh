#!/usr/bin/env bash
# Installs every Debian package the project needs, skipping those already present.
# Safe to run on every build: with nothing missing it only queries dpkg.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache python3
  libsdl2-dev libx11-dev libgl-dev
  libbox2d-dev
  libopenal-dev libogg-dev libvorbis-dev
  libzip-dev zlib1g-dev liblz4-dev
  libpng-dev
  librapidxml-dev libsparsehash-dev
  librsvg2-bin imagemagick fonts-dejavu-core
  csound sox abcmidi fluidsynth timgm6mb-soundfont vorbis-tools
  libfreetype-dev fonts-quicksand fonts-cabin fonts-sil-andika
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri evilwm
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install packages" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
