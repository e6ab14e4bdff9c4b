#!/usr/bin/env bash
# Renders the program's PNG pictures in assets/ from their SVG sources, with
# librsvg's rsvg-convert (Debian's librsvg2-bin, installed when missing):
#  - car.svg at 1, 2 and 4 times its size as car.png, car@2x.png, car@4x.png,
#    which the build compiles into the program as pixels ready to draw;
#  - icon.svg as icon-16.png ... icon-128.png, the window's and the desktop's
#    icons, and icon.ico, the Windows program's icon (ImageMagick's convert,
#    from Debian's imagemagick), at the sizes Windows draws it at: 16, 20, 24
#    and 32 px for its small icons at 100, 125, 150 and 200 % scale, 32, 40,
#    48 and 64 px for its 32 px ones, and 256 px for the large views, which
#    Windows scales down for the sizes between. The 20, 24, 40 and 256 px
#    images are rendered for the .ico alone and not kept.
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
ico_only=$(mktemp -d)
trap 'rm -rf "$ico_only"' EXIT
for size in 20 24 40 256; do
    rsvg-convert --width "$size" --height "$size" icon.svg -o "$ico_only/icon-$size.png"
done
convert icon-16.png "$ico_only/icon-20.png" "$ico_only/icon-24.png" icon-32.png "$ico_only/icon-40.png" \
    icon-48.png icon-64.png "$ico_only/icon-256.png" icon.ico
