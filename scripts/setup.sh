#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive; needs root
# (uses sudo when run as another user). Nothing is fetched when every package is already there.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, input events and clipboard
  libsdl2-dev
  # JSON (the JSON form of values)
  libjson-c-dev
  # UUIDs naming crash dumps; PNG for the splash image
  uuid-dev libpng-dev
  # a virtual display to try the window on by hand (xvfb-run)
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
