#!/bin/sh
# Draws every image of the shipped skins and the controls library's own
# bitmaps with ImageMagick. The results are committed; run this again after
# changing a drawing:  sh skins/generate.sh   (from the repository root or here)
set -e
cd "$(dirname "$0")"
RES=../controls/res
M='#FF00FF'  # transparent key of image strips

bmp() { convert "$@" -alpha off -type TrueColor "BMP3:$last"; }

# --- Frame: a flat title bar a little lighter than the theme colour, thin
# borders with a darker outer line. Opaque: blended over the colour at 80.
convert -size 120x30 gradient:'#8E8E8E-#6E6E6E' -fill '#D8D8D8' -draw 'line 0,0 119,0' \
  -alpha off -type TrueColor BMP3:frame_top.bmp
for side in left right; do
  if [ $side = left ]; then edge=0; else edge=3; fi
  convert -size 4x30 gradient:'#8E8E8E-#6E6E6E' \( -size 4x26 xc:'#6E6E6E' \) \
    \( -size 4x4 xc:'#6E6E6E' \) -append -fill '#303030' -draw "line $edge,0 $edge,59" \
    -draw 'line 0,59 3,59' -fill '#D8D8D8' -draw 'line 0,0 3,0' \
    -alpha off -type TrueColor BMP3:frame_$side.bmp
done
convert -size 120x4 xc:'#6E6E6E' -fill '#303030' -draw 'line 0,3 119,3' \
  -alpha off -type TrueColor BMP3:frame_bottom.bmp

# --- Title-bar buttons: strips of three 28 x 24 frames (normal, pressed,
# hover), hard-edged white glyphs on magenta so no pixel mixes into the key.
button() { # name, draw-normal, draw-hover
  convert -size 28x24 xc:$M +antialias -stroke white -strokewidth 1.5 -fill none -draw "$2" f0.png
  convert -size 28x24 xc:$M +antialias -stroke white -strokewidth 1.5 -fill none -draw "$2" f1.png
  convert -size 28x24 xc:$M +antialias -stroke white -strokewidth 1.5 -fill none -draw "${3:-$2}" f2.png
  convert f0.png f1.png f2.png +append +antialias -alpha off -type TrueColor BMP3:$1
  rm -f f0.png f1.png f2.png
}
button sys_close.bmp 'line 9,7 18,16 line 18,7 9,16'
button sys_min.bmp 'line 9,15 18,15'
button sys_max.bmp 'rectangle 9,7 18,16 line 9,8 18,8' 'rectangle 8,6 19,17 line 8,7 19,7'
button sys_restore.bmp 'rectangle 9,9 16,16 line 9,10 16,10 polyline 11,9 11,7 18,7 18,14 16,14' \
  'rectangle 8,9 16,17 line 8,10 16,10 polyline 11,9 11,6 19,6 19,14 16,14'
button title_menu.bmp 'line 9,8 18,8 line 9,12 18,12 line 9,16 18,16'
button title_color.bmp 'polygon 8,8 11,6 16,6 19,8 21,11 18,12 18,18 9,18 9,12 6,11'
button title_feedback.bmp 'roundrectangle 7,7 20,15 2,2 polyline 10,15 10,19 14,15'
button title_refresh.bmp 'arc 8,7 19,18 20,300 fill white polygon 15,5 19,8 15,10'

# --- Owner-draw dialog button: four 72 x 24 frames (normal, hover, pressed,
# disabled), rounded, magenta outside the corners.
frame() { # fill, border, out
  convert -size 72x24 xc:$M +antialias -fill "$1" -stroke "$2" -strokewidth 1 \
    -draw 'roundrectangle 0,0 71,23 3,3' "$3"
}
frame '#FFFFFF' '#BDBDBD' c0.png
frame '#F2F7FC' '#7FA6CC' c1.png
frame '#DCE7F2' '#5A86B0' c2.png
frame '#F3F3F3' '#D9D9D9' c3.png
convert c0.png c1.png c2.png c3.png +append -alpha off -type TrueColor BMP3:CommonButton.bmp
rm -f c?.png

# --- Tinted strips (blended over the theme colour at alpha 80, no key):
# main-window tabs 75 x 82 and settings tabs 30 x 27, four frames each.
convert \( -size 75x82 xc:'#6E6E6E' \) \( -size 75x82 xc:'#FFFFFF' \) \
  \( -size 75x82 xc:'#000000' -fill '#FFFFFF' -draw 'rectangle 0,79 74,81' \) \
  \( -size 75x82 xc:'#6E6E6E' \) +append -alpha off -type TrueColor BMP3:ToolbarImage.bmp
convert \( -size 30x27 xc:'#C8C8C8' -fill '#FFFFFF' -draw 'line 0,26 29,26' \) \
  \( -size 30x27 xc:'#F0F0F0' -fill '#FFFFFF' -draw 'line 0,26 29,26' \) \
  \( -size 30x27 xc:'#FFFFFF' -fill '#303030' -draw 'rectangle 0,0 3,26' \) \
  \( -size 30x27 xc:'#B4B4B4' \) +append -alpha off -type TrueColor BMP3:TabButton.bmp

# --- Icons with alpha (loaded premultiplied).
convert -size 40x40 xc:none -fill white -draw 'polygon 8,16 32,16 30,34 10,34' \
  -fill none -stroke white -strokewidth 2.5 -draw 'arc 13,6 27,24 180,360' first.png
convert -size 40x40 xc:none -fill white \
  -draw 'polygon 20,4 24.7,14.5 36,15.5 27.5,23 30,34.5 20,28.5 10,34.5 12.5,23 4,15.5 15.3,14.5' comment.png
convert -size 40x40 xc:none -fill white -draw 'roundrectangle 5,5 18,18 3,3' \
  -draw 'roundrectangle 22,5 35,18 3,3' -draw 'roundrectangle 5,22 18,35 3,3' \
  -draw 'roundrectangle 22,22 35,35 3,3' myapps.png
convert -size 40x40 xc:none -fill none -stroke white -strokewidth 2.5 \
  -draw 'roundrectangle 5,5 35,35 5,5' -draw 'line 13,27 26,14' \
  -fill white -draw 'polygon 19,13 27,13 27,21' shortcut.png
convert -size 48x48 xc:none -fill '#3B8FD9' -draw 'circle 24,24 24,4' \
  -fill none -stroke white -strokewidth 2 -draw 'ellipse 24,24 8,20 0,360' \
  -draw 'line 4,24 44,24' -draw 'line 8,14 40,14' -draw 'line 8,34 40,34' iexplorer.png
convert -size 48x48 xc:none -fill '#E0A526' -draw 'roundrectangle 4,8 22,18 2,2' \
  -fill '#F5BE3C' -draw 'roundrectangle 4,13 44,40 3,3' folder.png
convert -size 48x48 xc:none -fill '#FFFFFF80' -stroke '#8A8A8A' -strokewidth 1.5 \
  -draw 'stroke-dasharray 4 3 roundrectangle 3,3 44,44 6,6' \
  -fill '#8A8A8A' -stroke none -draw 'rectangle 22,13 25,34' -draw 'rectangle 13,22 34,25' AppendIcon.png

# About page title: the product name on a transparent-looking white.
convert -size 180x40 xc:white -font DejaVu-Sans-Bold -pointsize 22 -fill '#3C3C3C' \
  -gravity center -annotate +0+0 'Tarnvale' -alpha off -type TrueColor BMP3:words.bmp

# Loading bar: 100 x 9, a block sliding across a light track.
frames=""
for i in 0 1 2 3 4 5 6 7 8 9; do
  x=$((i * 10 - 10))
  convert -size 100x9 xc:'#E6E6E6' -fill '#6FA8DC' -draw "rectangle $x,1 $((x + 29)),7" ld$i.gif
  frames="$frames ld$i.gif"
done
convert -delay 8 -loop 0 $frames loading.gif
rm -f ld?.gif

# --- The controls library's own bitmaps (24-bit, magenta background).
convert \( -size 13x13 xc:white -fill none -stroke '#8C8C8C' -draw 'rectangle 0,0 12,12' \) \
  \( -size 13x13 xc:white -fill none -stroke '#8C8C8C' -draw 'rectangle 0,0 12,12' \
     -stroke '#2B6CB0' -strokewidth 2 -draw 'polyline 3,6 5,9 10,3' \) \
  +append +antialias -alpha off -type TrueColor BMP3:$RES/6000.bmp
convert \( -size 15x16 xc:'#EFEBEF' -fill black -draw 'polygon 4,6 10,6 7,9' \) \
  \( -size 15x16 xc:'#E3ECF5' -fill '#1F4E79' -draw 'polygon 4,6 10,6 7,9' \) \
  \( -size 15x16 xc:'#C9D9EA' -fill black -draw 'polygon 5,7 11,7 8,10' \) \
  \( -size 15x16 xc:'#EFEBEF' -fill '#A0A0A0' -draw 'polygon 4,6 10,6 7,9' \) \
  +append -alpha off -type TrueColor BMP3:$RES/6001.bmp
convert -size 4x18 xc:'#D0D0D0' -fill '#F8F8F8' -draw 'line 0,0 0,17' \
  -alpha off -type TrueColor BMP3:$RES/6002.bmp
convert \( -size 13x13 xc:$M +antialias -fill white -stroke '#8C8C8C' -draw 'circle 6,6 6,0' \) \
  \( -size 13x13 xc:$M +antialias -fill white -stroke '#8C8C8C' -draw 'circle 6,6 6,0' \
     -fill '#2B6CB0' -stroke '#2B6CB0' -draw 'circle 6,6 6,3' \) \
  +append -alpha off -type TrueColor BMP3:$RES/6003.bmp
convert -size 95x85 xc:$M +antialias -fill '#FFFFFF' -stroke '#C4C4C4' -draw 'roundrectangle 0,0 94,84 4,4' \
  -alpha off -type TrueColor BMP3:$RES/6004.bmp

# No time stamps in the PNG files, so redrawing changes only what changed.
for f in *.png; do
  convert "$f" -strip -define png:exclude-chunk=date,time "$f"
done
