#!/usr/bin/env bash
# Draws every picture of the page module and of its configuration with ImageMagick, and rewrites the
# shipped UTF-16 configuration from its UTF-8 master. The outputs are committed; the build only copies
# them, so ImageMagick is needed only when the artwork changes.
#
#   resources/art/         bitmaps and the start-button strips (one per language) compiled into the
#                          resource modules
#   suite/data/pictures/   pictures the configuration file names (stars, prompt icons, balloon)
#   suite/data/Brambix.xml the configuration, UTF-16LE with BOM (from resources/config/Brambix.utf8.xml),
#                          and suite/data/enu/Brambix.xml, the English one (from Brambix.enu.utf8.xml)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
art=$root/resources/art
pictures=$root/suite/data/pictures
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p "$art" "$pictures"

command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
[ -f "$font" ] || { echo "missing font $font (package fonts-wqy-microhei)" >&2; exit 1; }

# The page's own background (COLORREF 0xFCFAF7), on which the opaque bitmaps sit.
page_bg='#F7FAFC'

# No time stamps or other metadata, so that a re-run gives the same bytes.
png_opts=(-strip -define png:exclude-chunks=date,time)

# 24-bit uncompressed BMP (BMP3), as the BITMAP resources want it.
bmp() {
  local out=${*: -1}
  convert "${@:1:$#-1}" -alpha off -type TrueColor "BMP3:$out"
}

# Points of a five-pointed star centred at (cx, cy) with outer radius ro and inner radius ri.
star_points() {
  awk -v cx="$1" -v cy="$2" -v ro="$3" -v ri="$4" 'BEGIN {
    pi = atan2(0, -1)
    for (i = 0; i < 10; i++) {
      a = -pi / 2 + i * pi / 5; r = (i % 2 == 0) ? ro : ri
      printf "%.2f,%.2f ", cx + r * cos(a), cy + r * sin(a)
    }
  }'
}

# --- Check boxes 2005 (empty) and 2006 (ticked): 13x13, pure white is the transparent colour, so
# the four corner pixels are white and round the box off; the inside is off-white to stay opaque.
checkbox() {
  local out=$1; shift
  bmp -size 13x13 xc:white +antialias \
      -fill '#FCFCFC' -stroke '#6F8296' -draw 'rectangle 0,0 12,12' \
      -stroke none -fill '#EEF1F4' -draw 'rectangle 1,9 11,11' \
      -fill white -draw 'point 0,0' -draw 'point 12,0' -draw 'point 0,12' -draw 'point 12,12' \
      "$@" "$out"
}
checkbox "$art/check_empty.bmp"
checkbox "$art/check_ticked.bmp" -fill none -stroke '#1E8E3E' \
  -draw 'polyline 3,6 5,8 9,3' -draw 'polyline 3,7 5,9 9,4' -draw 'polyline 3,5 5,7 9,2'

# --- Plus (500) and minus (501) boxes of expandable rows: 9x9.
expander() {
  local out=$1; shift
  bmp -size 9x9 xc:white +antialias -fill white -stroke '#919191' -draw 'rectangle 0,0 8,8' \
      -stroke '#202020' -draw 'line 2,4 6,4' "$@" "$out"
}
expander "$art/plus.bmp" -draw 'line 4,2 4,6'
expander "$art/minus.bmp"

# --- Icons drawn at 4x and scaled down, for smooth edges at 24x24 and 18x18.
S=4
icon_info()    { convert -size $((24*S))x$((24*S)) xc:none \
  -fill '#2F7FD3' -stroke '#1F5FA8' -strokewidth $S -draw "circle $((12*S)),$((12*S)) $((12*S)),$((2*S))" \
  -stroke none -fill white -draw "circle $((12*S)),$((7*S)) $((12*S)),$((17*S/2))" \
  -draw "roundrectangle $((21*S/2)),$((10*S)) $((27*S/2)),$((18*S)) $S,$S" "$@"; }
icon_warning() { convert -size $((24*S))x$((24*S)) xc:none \
  -fill '#F5B400' -stroke '#C98A00' -strokewidth $S \
  -draw "polygon $((12*S)),$((2*S)) $((23*S)),$((22*S)) $((1*S)),$((22*S))" \
  -stroke none -fill '#3A2A00' \
  -draw "roundrectangle $((11*S)),$((8*S)) $((13*S)),$((16*S)) $S,$S" \
  -draw "circle $((12*S)),$((19*S)) $((12*S)),$((41*S/2))" "$@"; }
icon_success() { convert -size $((24*S))x$((24*S)) xc:none \
  -fill '#2EA44F' -stroke '#1E7E38' -strokewidth $S -draw "circle $((12*S)),$((12*S)) $((12*S)),$((2*S))" \
  -fill none -stroke white -strokewidth $((5*S/2)) \
  -draw "polyline $((7*S)),$((12*S)) $((21*S/2)),$((31*S/2)) $((17*S)),$((8*S))" "$@"; }
icon_error()   { convert -size $((24*S))x$((24*S)) xc:none \
  -fill '#D9443A' -stroke '#A82E26' -strokewidth $S -draw "circle $((12*S)),$((12*S)) $((12*S)),$((2*S))" \
  -stroke white -strokewidth $((5*S/2)) \
  -draw "line $((8*S)),$((8*S)) $((16*S)),$((16*S))" -draw "line $((16*S)),$((8*S)) $((8*S)),$((16*S))" "$@"; }
icon_busy()    { convert -size $((24*S))x$((24*S)) xc:none \
  -fill white -stroke '#2F7FD3' -strokewidth $((2*S)) -draw "circle $((12*S)),$((12*S)) $((12*S)),$((3*S))" \
  -fill none -stroke '#2F7FD3' -strokewidth $((2*S)) \
  -draw "polyline $((12*S)),$((7*S)) $((12*S)),$((12*S)) $((16*S)),$((14*S))" "$@"; }
for kind in info warning success error busy; do
  icon_$kind png:- | convert - -resize 24x24 "${png_opts[@]}" \
    "PNG32:$pictures/prompt_$kind.png"
done

# The status picture of the page template ("IDB_BITMAP_WARING"): the warning icon on the page colour.
icon_warning png:- | convert - -resize 24x24 -background "$page_bg" -flatten -alpha off \
  -type TrueColor "BMP3:$art/status_warning.bmp"

# --- Welcome-view emblem (2033), drawn left of the title: a shield with a tick, 18x18.
convert -size $((18*S))x$((18*S)) xc:none \
  -fill '#2EA44F' -stroke '#1E7E38' -strokewidth $S \
  -draw "path 'M $((9*S)),$((1*S)) L $((16*S)),$((4*S)) C $((16*S)),$((11*S)) $((13*S)),$((15*S)) $((9*S)),$((17*S)) C $((5*S)),$((15*S)) $((2*S)),$((11*S)) $((2*S)),$((4*S)) Z'" \
  -fill none -stroke white -strokewidth $((2*S)) \
  -draw "polyline $((11*S/2)),$((9*S)) $((8*S)),$((23*S/2)) $((25*S/2)),$((6*S))" png:- |
  convert - -resize 18x18 -background "$page_bg" -flatten -alpha off -type TrueColor "BMP3:$art/welcome_emblem.bmp"

# --- Star strips: five stars of 16x16 in a row, 80x16 with alpha.
stars() {
  local fill=$1 stroke=$2 out=$3 draw=()
  for i in 0 1 2 3 4; do
    draw+=(-draw "polygon $(star_points $(( (16*i + 8) * S )) $((8*S)) $((15*S/2)) $((3*S)))")
  done
  convert -size $((80*S))x$((16*S)) xc:none -fill "$fill" -stroke "$stroke" -strokewidth $S "${draw[@]}" png:- |
    convert - -resize 80x16 "${png_opts[@]}" "PNG32:$out"
}
stars '#D4D4D4' '#B0B0B0' "$pictures/star_gray.png"
stars '#FFC21A' '#E08E00' "$pictures/star_yellow.png"
stars '#F2613F' '#C43D1C' "$pictures/star_red.png"

# --- Balloon picture: a speech balloon with a note, 16x16.
convert -size $((16*S))x$((16*S)) xc:none \
  -fill '#FFFBE6' -stroke '#B8A24A' -strokewidth $S \
  -draw "roundrectangle $((1*S)),$((1*S)) $((15*S)),$((11*S)) $((3*S)),$((3*S))" \
  -draw "polygon $((4*S)),$((10*S)) $((4*S)),$((15*S)) $((8*S)),$((10*S))" \
  -stroke none -fill '#B8A24A' -draw "rectangle $((4*S)),$((4*S)) $((12*S)),$((5*S))" \
  -draw "rectangle $((4*S)),$((7*S)) $((10*S)),$((8*S))" png:- |
  convert - -resize 16x16 "${png_opts[@]}" "PNG32:$pictures/balloon_sound.png"

# --- Start button strip (PNG 2030): 585x60, states normal, hover, pressed of 195x60 each. The
# button's caption is empty in the template, so the picture carries its text; the left 40 pixels hold
# a magnifier (the button keeps that gap for a picture). Each language has its strip, with its caption.
button_state() {
  local top=$1 bottom=$2 edge=$3 shift=$4 label=$5 size=$6 out=$7
  local w=$((195*S)) h=$((60*S)) r=$((10*S))
  convert -size ${w}x${h} "gradient:$top-$bottom" \
    \( -size ${w}x${h} xc:none -fill white -draw "roundrectangle $((2*S)),$((2*S)) $((w-2*S-1)),$((h-2*S-1)) $r,$r" \) \
    -compose CopyOpacity -composite \
    -fill none -stroke "$edge" -strokewidth $((2*S)) \
    -draw "roundrectangle $((2*S)),$((2*S)) $((w-2*S-1)),$((h-2*S-1)) $r,$r" \
    -stroke white -strokewidth $((3*S)) \
    -draw "circle $((30*S + shift*S)),$((27*S + shift*S)) $((30*S + shift*S)),$((19*S + shift*S))" \
    -strokewidth $((4*S)) \
    -draw "line $((36*S + shift*S)),$((33*S + shift*S)) $((43*S + shift*S)),$((40*S + shift*S))" \
    -stroke none -fill white -font "$font" -pointsize $((size*S)) -gravity center \
    -annotate +$((18*S + shift*S))+$((shift*S)) "$label" \
    -resize 195x60 "PNG32:$out"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
button_strip() {
  local label=$1 size=$2 out=$3
  button_state '#5FC463' '#2F9A3C' '#2A8A36' 0 "$label" "$size" "$tmp/0.png"
  button_state '#7AD87E' '#3DB04A' '#33A040' 0 "$label" "$size" "$tmp/1.png"
  button_state '#2F9A3C' '#3FAE4A' '#247A2E' 1 "$label" "$size" "$tmp/2.png"
  convert "$tmp/0.png" "$tmp/1.png" "$tmp/2.png" +append "${png_opts[@]}" "PNG32:$out"
}
button_strip '开始扫描' 24 "$art/start_button.png"
button_strip 'Start scan' 22 "$art/start_button.enu.png"

# --- The configuration file.
"$root/scripts/artwork/config-to-utf16.sh"
