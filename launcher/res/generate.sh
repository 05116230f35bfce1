#!/bin/bash
# Draws the launcher window's bitmaps with ImageMagick. The results are
# committed; run this again after changing a drawing:
#   bash launcher/res/generate.sh   (from the repository root or here)
# Output is deterministic: BMP3 carries no time stamp and the PNG is written
# without date chunks.
set -euo pipefail
cd "$(dirname "$0")"

M='#FF00FF'  # transparent key of the button images and the star
W='#FFFFFF'

# 24-bit BMP without alpha, as the window code loads it.
bmp() { # input-args... output
  local out=${*: -1}
  convert "${@:1:$#-1}" -alpha off -type TrueColor "BMP3:$out"
}

# --- Frame pieces. All are blended over the theme colour at alpha 80, so
# white lightens it a little and mid grey leaves it almost as it is.

# Title-bar gloss, 69 x 27: near white at the top fading to mid grey. The
# outer top corners are pulled down a little so the bar looks rounded.
bmp -size 69x27 gradient:'#F2F2F2-#8C8C8C' \
  -fill '#FFFFFF' -draw 'rectangle 0,0 68,0' \
  -fill '#A8A8A8' -draw 'point 0,0 point 68,0' \
  -fill '#D8D8D8' -draw 'point 1,0 point 67,0 point 0,1 point 68,1' \
  -fill '#E6E6E6' -draw 'point 0,2 point 68,2' \
  131.bmp

# Left and right edges, 2 x 14: the outer column darker than the inner one.
bmp -size 2x14 xc:'#9A9A9A' -fill '#5A5A5A' -draw 'rectangle 0,0 0,13' 135.bmp
bmp -size 2x14 xc:'#9A9A9A' -fill '#5A5A5A' -draw 'rectangle 1,0 1,13' 136.bmp

# Bottom edge, 51 x 5 (drawn as 4 rows): lighter inside, darker at the outer
# line, with the side edges' dark line carried round the two corners.
bmp -size 51x5 gradient:'#9A9A9A-#6A6A6A' \
  -fill '#5A5A5A' -draw 'rectangle 0,4 50,4 rectangle 0,0 0,4 rectangle 50,0 50,4' \
  132.bmp

# --- Title-bar buttons, 27 x 22, white glyphs on the magenta key. Each
# glyph is drawn as pixel art below ('#' = white), placed by its top-left
# corner, with anti-aliasing off so no pixel mixes white into the key. The
# glyphs centre on pixel 13,10.
pixels() { # left, top, character; the rows come on stdin
  awk -v x0="$1" -v y0="$2" -v ch="$3" '{
    for (i = 1; i <= length($0); i++)
      if (substr($0, i, 1) == ch) printf "point %d,%d ", x0 + i - 1, y0 + NR - 1
  }'
}
button() { # output, left, top; the glyph rows come on stdin
  bmp -size 27x22 xc:$M +antialias -stroke none -fill $W -draw "$(pixels "$2" "$3" '#')" "$1"
}

# Close: a 9 x 9 X, strokes 2 px across.
button 133.bmp 9 6 <<'G'
##.....##
###...###
.###.###.
..#####..
...###...
..#####..
.###.###.
###...###
##.....##
G

# Maximize: a window outline with a 2 px top edge.
button 139.bmp 8 6 <<'G'
###########
###########
#.........#
#.........#
#.........#
#.........#
#.........#
#.........#
###########
G

# Restore: a window in front of another, as wide as the maximize glyph.
button 137.bmp 8 5 <<'G'
..#########
..#########
..#.......#
#########.#
#########.#
#.......#.#
#.......#.#
#.......###
#.......#..
#.......#..
#########..
G

# Minimize: a bar on the bottom line of the other glyphs.
button 140.bmp 9 13 <<'G'
#########
#########
G

# Pin, not pinned: a push-pin in outline lying on its side, the needle
# pointing left, as if pulled out of the page.
button 142.bmp 5 5 <<'G'
.....##........
.....##........
.....##.....###
.....#########.#
.....##......#.#
#######......#.#
.....##......#.#
.....#########.#
.....##.....###
.....##........
.....##........
G

# Pin, pinned: the same pin upright and filled, stuck in the page.
button 143.bmp 8 3 <<'G'
..#######..
..#######..
...#####...
...#####...
...#####...
...#####...
...#####...
...#####...
###########
###########
.....#.....
.....#.....
.....#.....
.....#.....
.....#.....
G

# Refresh: a 2 px ring open at the top right, with an arrow head turning
# it clockwise.
button 144.bmp 8 3 <<'G'
......#....
......##...
...######..
..#######..
.###..##...
###...#....
##.........
##.......##
##.......##
###.....###
.###...###.
..#######..
...#####...
G

# Share: three dots joined by two lines.
button 145.bmp 6 3 <<'G'
...........###.
..........#####
..........#####
.........######
.......##..###.
.######........
#####..........
#####..........
#####..........
.######........
.......##..###.
.........######
..........#####
..........#####
...........###.
G

# --- Rating star, 16 x 16: yellow with an orange rim ('O' rim, 'Y' fill)
# on the key, hard-edged like the buttons.
star=$(cat <<'G'
................
.......OO.......
.......OO.......
......OYYO......
......OYYO......
.....OYYYYO.....
.OOOOOYYYYOOOOO.
..OYYYYYYYYYYO..
...OYYYYYYYYO...
....OYYYYYYO....
....OYYYYYYO....
...OYYYYYYYYO...
...OYYYOOYYYO...
..OYYO....OYYO..
..OOO......OOO..
................
G
)
bmp -size 16x16 xc:$M +antialias -stroke none \
  -fill '#FFC61A' -draw "$(pixels 0 0 Y <<<"$star")" \
  -fill '#E8890C' -draw "$(pixels 0 0 O <<<"$star")" \
  150.bmp

# --- Loading picture, 128 x 128 on white: a globe in muted blue. Shown at
# alpha 80 over white, so it is drawn strong here and reads as a soft tint.
bmp -size 128x128 xc:white -fill '#E3ECF5' -stroke '#4F78A8' -strokewidth 5 \
  -draw 'circle 64,64 64,20' -fill none -strokewidth 3 \
  -draw 'ellipse 64,64 19,44 0,360' -draw 'line 64,21 64,107' \
  -draw 'line 21,64 107,64' -draw 'line 27,42 101,42' -draw 'line 27,86 101,86' \
  141.bmp

# --- The launcher's program icon, 48 x 48 with alpha: a teal rounded
# square holding a white browser window.
convert -size 48x48 gradient:'#3FB8A4-#23897A' \
  \( -size 48x48 xc:black -fill white -draw 'roundrectangle 2,2 45,45 9,9' \) \
  -alpha off -compose CopyOpacity -composite \
  -fill none -stroke white -strokewidth 3 -draw 'roundrectangle 11,13 36,34 3,3' \
  -fill white -stroke none -draw 'rectangle 11,13 36,19' \
  -fill '#2FA08F' -draw 'circle 15,16 16.3,16 circle 19.5,16 20.8,16 circle 24,16 25.3,16' \
  -depth 8 -strip -define png:exclude-chunk=date,time PNG32:128.png
