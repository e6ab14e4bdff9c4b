#!/usr/bin/env bash
# Renders the program's PNG pictures in assets/ from their SVG sources, with
# librsvg's rsvg-convert (Debian's librsvg2-bin, installed when missing):
#  - car.svg at 1, 2 and 4 times its size as car.png, car@2x.png, car@4x.png,
#    which the build compiles into the program as pixels ready to draw;
#  - icon.svg as icon-16.png ... icon-128.png, the window's and the desktop's
#    icons.
# Run it after changing an SVG, then rebuild; the PNGs are kept in git.
set -euo pipefail
cd "$(dirname "$0")/../assets"
# shellcheck source=scripts/deps.sh
source ../scripts/deps.sh
install_missing librsvg2-bin

rsvg-convert car.svg -o car.png
for zoom in 2 4; do
    rsvg-convert --zoom "$zoom" car.svg -o "car@${zoom}x.png"
done
for size in 16 32 48 64 128; do
    rsvg-convert --width "$size" --height "$size" icon.svg -o "icon-$size.png"
done
