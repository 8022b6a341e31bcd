#!/bin/sh
# Draws the pictures of archive/shared/: one small PNG for each image that the
# game ships under SHARED:, used as the icon of its completion entry. Each one
# only suggests what the game's image shows (a beam, a glow, a turret seen from
# above, an icon); none is taken from the game.
#
# Usage: scripts/make_shared_images.sh [output folder]   (default: archive/shared)
# Needs ImageMagick's convert; as root it installs Debian's imagemagick when it
# is missing. The output is byte-for-byte the same on every run.
set -eu

CONVERT=/usr/bin/convert
if [ ! -x "$CONVERT" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends imagemagick >/dev/null 2>&1 || {
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends imagemagick
    }
  else
    echo "make_shared_images.sh needs ImageMagick; run: sudo apt-get install -y imagemagick" >&2
    exit 1
  fi
fi

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-"$ROOT/archive/shared"}
mkdir -p "$OUT"

# Every picture is written through `save`, which drops the timestamps and
# other metadata so that a rerun gives identical files.
save() {
  name=$1
  shift
  "$CONVERT" "$@" -strip -define png:exclude-chunks=date,time,tIME "PNG32:$OUT/$name.png"
}

# --- beams: a bright core inside a soft band, drawn horizontally
# beam NAME COLOUR CORE
beam() {
  save "$1" \( -size 64x8 gradient:none-"$2" \) \( -size 64x8 gradient:"$2"-none \) -append \
    -fill "$3" -draw "rectangle 0,7 63,8"
}
beam beam1 "#5aa0ff" "#ffffff"
beam beam2 "#50ff78" "#e8ffe8"
beam beam3 "#ff5a3c" "#fff0c8"
# The beam's first piece: a flare where it leaves the gun.
save beam1_start \( -size 64x8 gradient:none-"#5aa0ff" \) \( -size 64x8 gradient:"#5aa0ff"-none \) -append \
  -fill "#ffffff" -draw "rectangle 14,7 63,8" \
  \( -size 28x16 radial-gradient:"#ffffff"-none \) -geometry +0+0 -composite
# The beam's last piece: it narrows to a rounded tip.
save beam1_end -size 64x16 xc:none \
  -fill "#5aa0ff80" -draw "roundrectangle 0,2 56,13 6,6" \
  -fill "#a8ccff" -draw "roundrectangle 0,5 52,10 3,3" \
  -fill "#ffffff" -draw "rectangle 0,7 46,8"

# --- glows and lights: radial gradients that fade to transparent
save glow_green -size 48x48 radial-gradient:"#60ff60"-none
save glow_sharp -size 48x48 xc:none \
  \( -size 48x48 radial-gradient:"#ffffffa0"-none \) -composite \
  -fill white -draw "circle 24,24 24,17"
save light_25 -size 25x25 radial-gradient:"#fff8e0"-none
save light_50 -size 50x50 radial-gradient:"#fff8e0"-none
save spark -size 32x32 xc:none \
  -stroke "#ffd040" -strokewidth 2 \
  -draw "line 16,2 16,30" -draw "line 2,16 30,16" -draw "line 6,6 26,26" -draw "line 26,6 6,26" \
  -stroke none -fill "#ffffff" -draw "circle 16,16 16,12"

# --- lightning: zigzag bolts and electric charges
save lightning_shock -size 32x64 xc:none \
  -fill none -stroke "#80c8ff" -strokewidth 5 -draw "polyline 20,0 8,22 22,30 6,50 16,63" \
  -stroke "#ffffff" -strokewidth 2 -draw "polyline 20,0 8,22 22,30 6,50 16,63"
# charge NAME COLOUR
charge() {
  save "$1" -size 48x48 xc:none \
    \( -size 48x48 radial-gradient:"$2"-none \) -composite \
    -fill none -stroke "$2" -strokewidth 2 \
    -draw "polyline 24,24 30,14 26,10 32,1" -draw "polyline 24,24 36,28 40,24 47,30" \
    -draw "polyline 24,24 18,36 22,40 14,47" -draw "polyline 24,24 12,20 8,26 1,18" \
    -stroke none -fill white -draw "circle 24,24 24,19"
}
charge lighting_charge "#60b0ff"
charge lighting_charge2 "#c070ff"

# --- rings: the range guide and water ripples
save area_guide -size 64x64 xc:none \
  -fill "#40ff4020" -stroke "#60ff60" -strokewidth 2 -draw "stroke-dasharray 6 4 circle 32,32 32,3"
save ripple -size 64x64 xc:none -fill none \
  -stroke "#c8e8ffe0" -strokewidth 2 -draw "circle 32,32 32,26" \
  -stroke "#a0d0ffa0" -draw "circle 32,32 32,16" \
  -stroke "#80c0ff60" -draw "circle 32,32 32,5"

# --- normal maps (128 pixels), drawn the way the game's distortion effects
# read them: red and green carry the slope, flat ground is rgb(128,128,255).
# normal NAME SLOPE, where SLOPE is an fx expression of the distance dd
# (0 at the centre, 1 at the edge) and is multiplied into the direction.
# (fx reserves r, g and b for the channels, hence the longer names.)
normal() {
  pre='qx=(i-w/2)/(w/2); qy=(j-h/2)/(h/2); dd=hypot(qx,qy)+0.0001;'
  save "$1" -size 128x128 \
    \( xc: -fx "$pre dd<1 ? 0.5+0.5*($2)*qx/dd : 0.5" \) \
    \( xc: -fx "$pre dd<1 ? 0.5+0.5*($2)*qy/dd : 0.5" \) \
    \( xc: -fx "$pre dd<1 ? 1-0.4*abs($2) : 1" \) \
    -colorspace gray -combine -set colorspace sRGB
}
normal cone_inverted_normal_128 "-0.8*(1-dd)"
normal ripple_normal_128 "0.8*sin(dd*6*pi)*(1-dd)"
normal shockwave_normal_128 "1.6*(dd-0.7)/0.12*exp(-((dd-0.7)/0.12)^2)"

# --- turrets, seen from above with the barrels pointing up
# turret NAME SIZE BASE_RADIUS BARREL_WIDTH BARREL_LENGTH COLOUR BARREL_OFFSETS...
# Each offset places one barrel left (-) or right (+) of the centre.
turret() {
  name=$1 size=$2 radius=$3 width=$4 length=$5 colour=$6
  shift 6
  c=$((size / 2))
  draws=""
  for off in "$@"; do
    x0=$((c + off - width / 2))
    x1=$((c + off + width / 2))
    draws="$draws roundrectangle $x0,$((c - length)) $x1,$c 2,2"
  done
  save "$name" -size "${size}x${size}" xc:none \
    -fill "#3a3a3a" -stroke "#1e1e1e" -strokewidth 1 -draw "$draws" \
    -fill "$colour" -draw "circle $c,$c $c,$((c - radius))" \
    -fill "#ffffff40" -stroke none -draw "circle $((c - radius / 3)),$((c - radius / 3)) $c,$((c - radius / 2))"
}
turret turret_small 32 7 3 13 "#8a9a6a" 0
turret turret_main 48 11 5 22 "#7a8a5a" 0
turret large_turret 64 15 7 29 "#6a7a5a" 0
turret mammoth_tank_turret 64 16 5 28 "#6a6a6a" -5 5
turret mega_tank_turret 64 17 5 30 "#5a6a7a" -8 0 8
turret mega_tank_turret2 64 17 6 30 "#7a5a5a" -9 9
turret experimental_tank_turret 64 18 8 31 "#4a5a6a" 0
turret experimental_tank_turret2 64 18 5 31 "#4a6a5a" -6 6
turret experimental_tank_turret3 64 18 4 31 "#5a4a6a" -9 0 9
turret turret_artillery_large 64 13 6 31 "#8a7a5a" 0
turret small_laser_turret 32 7 2 14 "#8a8a9a" 0
turret small_laser_turretT2 32 8 2 14 "#6a8aba" -3 3
turret turret_large_laser 64 15 5 30 "#7a7a9a" 0
# Lasers carry a glowing lens at each muzzle.
# lens NAME Y RADIUS X...
lens() {
  name=$1 y=$2 r=$3
  shift 3
  draws=""
  for x in "$@"; do draws="$draws circle $x,$((y + r)) $x,$y"; done
  "$CONVERT" "$OUT/$name.png" -fill "#ff4040" -stroke none -draw "$draws" \
    -strip -define png:exclude-chunks=date,time,tIME "PNG32:$OUT/$name.png"
}
lens small_laser_turret 1 2 16
lens small_laser_turretT2 1 2 13 19
lens turret_large_laser 1 3 32
save turret_missile -size 48x48 xc:none \
  -fill "#6a7a5a" -stroke "#1e1e1e" -strokewidth 1 -draw "roundrectangle 10,12 38,40 4,4" \
  -fill "#2a2a2a" -draw "circle 17,19 17,15" -draw "circle 31,19 31,15" \
  -draw "circle 17,31 17,27" -draw "circle 31,31 31,27" \
  -fill "#e04030" -stroke none -draw "circle 17,19 17,17" -draw "circle 31,19 31,17" \
  -draw "circle 17,31 17,29" -draw "circle 31,31 31,29"
save nano_turret -size 32x32 xc:none \
  -fill "#3a3a3a" -stroke "#1e1e1e" -strokewidth 1 -draw "roundrectangle 14,3 18,16 1,1" \
  -fill "#9aa0a8" -draw "circle 16,16 16,9" \
  -fill "#40ff80" -stroke none -draw "circle 16,4 16,2" \
  \( -size 14x14 radial-gradient:"#40ff8080"-none \) -geometry +9+-3 -composite

# --- legs and feet of walkers
save leg -size 24x64 xc:none \
  -fill "#7a7a7a" -stroke "#2a2a2a" -strokewidth 1 -draw "roundrectangle 7,4 17,60 5,5" \
  -fill "#4a4a4a" -draw "circle 12,9 12,5" -draw "circle 12,55 12,51"
save foot -size 32x32 xc:none \
  -fill "#6a6a6a" -stroke "#2a2a2a" -strokewidth 1 \
  -draw "ellipse 9,8 3,6 0,360" -draw "ellipse 16,6 3,6 0,360" -draw "ellipse 23,8 3,6 0,360" \
  -draw "roundrectangle 6,10 26,28 5,5"

# --- command icons
save icon_attack_point -size 32x32 xc:none \
  -fill none -stroke "#ff3030" -strokewidth 2 -draw "circle 16,16 16,5" -draw "circle 16,16 16,12" \
  -draw "line 16,1 16,9" -draw "line 16,23 16,31" -draw "line 1,16 9,16" -draw "line 23,16 31,16"
save icon_build -size 32x32 xc:none \
  -stroke "#8b5a2b" -strokewidth 4 -draw "line 7,28 20,13" \
  -stroke "#1e1e1e" -strokewidth 1 -fill "#c8c8c8" -draw "polygon 14,8 22,2 30,10 22,16"
# arrow NAME COLOUR up|down [bar]
arrow() {
  if [ "$3" = up ]; then shape="16,3 29,17 21,17 21,29 11,29 11,17 3,17"; bar="rectangle 4,1 28,3"
  else shape="16,29 29,15 21,15 21,3 11,3 11,15 3,15"; bar="rectangle 4,29 28,31"; fi
  extra=""
  [ "${4:-}" = bar ] && extra=$bar
  save "$1" -size 32x32 xc:none -fill "$2" -stroke "#1e1e1e" -strokewidth 1 -draw "polygon $shape" \
    -stroke none -draw "$extra"
}
arrow icon_upgrade "#40d040" up
arrow icon_upgrade_top "#40d040" up bar
arrow icon_downgrade "#e04040" down
# power NAME COLOUR: the power-switch sign
power() {
  save "$1" -size 32x32 xc:none -fill none -stroke "$2" -strokewidth 3 \
    -draw "arc 6,7 26,27 -60,240" -draw "line 16,3 16,15"
}
power icon_on "#40e040"
power icon_off "#e04040"
# A gold coin with the dollar sign.
save icon_sell_top -size 32x32 xc:none \
  -fill "#f0c030" -stroke "#a07010" -strokewidth 2 -draw "circle 16,16 16,2" \
  -fill none -stroke "#7a5000" -strokewidth 2 \
  -draw "path 'M 21,11 C 18,8 11,9 12,13 C 13,17 21,15 20,20 C 19,24 12,23 10,21'" \
  -draw "line 16,6 16,26"
# The radiation sign over a yellow disc: three dark blades around a hub.
blades=$(awk 'BEGIN {
  pi = atan2(0, -1); c = 16; r = 13
  for (k = 0; k < 3; k++) {
    a0 = (-120 + k * 120) * pi / 180; a1 = (-60 + k * 120) * pi / 180
    printf "path %cM %d,%d L %.1f,%.1f A %d,%d 0 0,1 %.1f,%.1f Z%c ", 39, c, c,
      c + r * cos(a0), c + r * sin(a0), r, r, c + r * cos(a1), c + r * sin(a1), 39
  }
}')
save icon_nuke_stockpile -size 32x32 xc:none \
  -fill "#f0d020" -stroke "#1e1e1e" -strokewidth 1 -draw "circle 16,16 16,1" \
  -fill "#1e1e1e" -stroke none -draw "$blades" \
  -fill "#f0d020" -draw "circle 16,16 16,12" -fill "#1e1e1e" -draw "circle 16,16 16,14"

# --- helpers of the game's own drawing
save debug_marker -size 32x32 xc:none \
  -fill none -stroke "#ff00ff" -strokewidth 2 -draw "circle 16,16 16,4" \
  -draw "line 6,6 26,26" -draw "line 26,6 6,26"
save blank -size 16x16 xc:none
save white_pixel -size 1x1 xc:white

count=$(find "$OUT" -maxdepth 1 -name '*.png' | wc -l)
echo "make_shared_images.sh: $count pictures in $OUT"
