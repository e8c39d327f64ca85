#!/usr/bin/env bash
# Installs the Debian packages the build and tests need; `setup.sh fuzz` adds clang and its libFuzzer
# runtime for scripts/fuzz.sh. Idempotent.
set -euo pipefail

PACKAGES=(
  build-essential cmake ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-thread-dev libboost-system-dev libboost-chrono-dev libboost-date-time-dev
  libbullet-dev libglbinding-dev libpolyclipping-dev libcgal-dev libgmp-dev libmpfr-dev
  zlib1g-dev libpng-dev libjpeg-dev libcairo2-dev libfreetype-dev
  libopenexr-dev  # 32-bit frames are written as OpenEXR
  fonts-dejavu-core  # the host's text layers are drawn with DejaVu Sans
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri  # find_package(OpenGL COMPONENTS EGL) wants libOpenGL.so
  lld  # the faster linker the build uses when present
  clang-format  # scripts/check_format.sh checks changed files with it (Debian 12: version 14)
)
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang libclang-rt-14-dev)  # the libFuzzer build: clang and its libFuzzer runtime
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
