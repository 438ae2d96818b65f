#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive; needs root
# (uses sudo when run as another user). Nothing is fetched when every package is already there.
set -euo pipefail

PACKAGES=(
  # build tools; python3 and clang-format for the layer and format checks of the test command
  build-essential cmake ninja-build ccache pkg-config git python3 clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, input events and clipboard
  libsdl2-dev
  # the GPU stand-in: OpenGL headers, EGL for offscreen contexts, Mesa's drivers (llvmpipe where
  # there is no GPU)
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  # JSON (the JSON form of values)
  libjson-c-dev
  # image decoders: PNG, JPEG (API 62), GIF, and bzip2 for wrapped engine images
  libpng-dev libjpeg62-turbo-dev libgif-dev libbz2-dev
  # zlib streams (SWF bitmap alpha)
  zlib1g-dev
  # HTTP requests (the web-request transport)
  libcurl4-openssl-dev
  # UUIDs naming crash dumps
  uuid-dev
  # the rigid-body library under the physics world
  libbox2d-dev
  # fonts: FreeType (run-time fonts, SDF) and the DejaVu faces (the default font is baked from one)
  libfreetype-dev fonts-dejavu-core
  # video playback: demuxing, decoding, frame conversion and sound resampling (FFmpeg)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # a virtual display: the window tests run under xvfb-run in CI, and the window can be tried by hand
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
