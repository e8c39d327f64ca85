#!/usr/bin/env bash
# Sets up the machine, builds the plug-ins, the command-line host and the scene builder, writes the
# example scenes into <build>/examples/ and renders the first of them (or the project given) into
# out/ as PNG files.
#   bash scripts/render_example.sh [PROJECT [FRAMES [OUT]]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${QUORVALE_BUILD:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF
cmake --build "$BUILD" -j"$(nproc)"
# The scenes come from the sources every time, so they always match the plug-ins just built. Scenes
# with a shading node need the host layer's stand-ins, for building and for rendering.
"$BUILD/tools/make_example_scenes" "$BUILD/examples" --standins "$BUILD/standins"
PROJECT=${1:-$BUILD/examples/fountain.json}
FRAMES=${2:-0-74}
OUT=${3:-out}
"$BUILD/tools/quorvale" render "$PROJECT" --standins "$BUILD/standins" --frames "$FRAMES" --out "$OUT"
echo "Frames written to $OUT/"
