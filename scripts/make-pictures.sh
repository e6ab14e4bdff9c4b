#!/usr/bin/env bash
# Renders the program's PNG pictures in assets/ from their SVG sources, with
# librsvg's rsvg-convert (Debian's librsvg2-bin, installed when missing):
#  - car.svg at 1, 2 and 4 times its size as car.png, car@2x.png, car@4x.png,
#    which the build compiles into the program as pixels ready to draw;
#  - icon.svg as icon-16.png ... icon-128.png, the window's and the desktop's
#    icons, and all of them with a 256 px one in icon.ico, the Windows
#    program's icon (ImageMagick's convert, from Debian's imagemagick).
# Run it after changing an SVG, then rebuild; the pictures are kept in git.
set -euo pipefail
cd "$(dirname "$0")/../assets"
# shellcheck source=scripts/deps.sh
source ../scripts/deps.sh
install_missing librsvg2-bin imagemagick

rsvg-convert car.svg -o car.png
for zoom in 2 4; do
    rsvg-convert --zoom "$zoom" car.svg -o "car@${zoom}x.png"
done
for size in 16 32 48 64 128; do
    rsvg-convert --width "$size" --height "$size" icon.svg -o "icon-$size.png"
done
icon_256=$(mktemp --suffix=.png)
trap 'rm -f "$icon_256"' EXIT
rsvg-convert --width 256 --height 256 icon.svg -o "$icon_256"
convert icon-16.png icon-32.png icon-48.png icon-64.png icon-128.png "$icon_256" icon.ico
