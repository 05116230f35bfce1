#!/usr/bin/env bash
# Draws the colour picker's palette picture (137.bmp, 219 x 156): the 84
# colours of the palette (read from hostkeep/palette.h) as a grid of 12 x 7
# cells of 17 x 18 pixels whose top-left corner is at (7, 15), one-pixel
# lines between them, on a dark frame. Run it after changing the palette.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
palette=$here/../../../hostkeep/palette.h
mapfile -t colours < <(grep -o 'hex(0x[0-9A-Fa-f]\{6\})' "$palette" | sed 's/hex(0x\(.*\))/#\1/')
[ "${#colours[@]}" -eq 84 ] || { echo "expected 84 colours, found ${#colours[@]}" >&2; exit 1; }
draw=()
for i in $(seq 0 83); do
    left=$((7 + (i % 12) * 17))
    top=$((15 + (i / 12) * 18))
    # The cell's inside; its left and top lines stay the grid colour.
    draw+=(-fill "${colours[$i]}" -draw "rectangle $((left + 1)),$((top + 1)) $((left + 16)),$((top + 17))")
done
convert -size 219x156 xc:'#2B2B2B' -fill '#5A5A5A' -draw 'rectangle 7,15 211,141' "${draw[@]}" \
    -type TrueColor BMP3:"$here/137.bmp"
