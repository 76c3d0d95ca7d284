#!/usr/bin/env bash
# contact-sheet.sh IMAGE_MANIFEST ASSET_DIR OUT.png RSVG_CONVERT
# One page showing every built image on a checkerboard (so transparency
# shows), scaled to fit its cell, with its name and pixel size under it.
set -euo pipefail
manifest="$1" assets="$2" out="$3" RSVG="$4"

cols=5 cell_w=300 cell_h=330 box=270
count="$(grep -c . "$manifest" || true)"
[ "$count" -gt 0 ] || { echo "error: contact sheet: $manifest lists no images" >&2; exit 1; }
rows=$(( (count + cols - 1) / cols ))
width=$(( cols * cell_w )) height=$(( rows * cell_h + 20 ))

svg="$(mktemp --suffix=.svg)"
trap 'rm -f "$svg"' EXIT
{
  echo "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='$width' height='$height'>"
  echo "<defs><pattern id='chk' width='20' height='20' patternUnits='userSpaceOnUse'>"
  echo "<rect width='20' height='20' fill='#d3d6e0'/><rect width='10' height='10' fill='#bcc1cf'/><rect x='10' y='10' width='10' height='10' fill='#bcc1cf'/></pattern></defs>"
  echo "<rect width='100%' height='100%' fill='#f6f3ee'/>"
  i=0
  while read -r name w h; do
    [ -n "$name" ] || continue
    col=$(( i % cols )) row=$(( i / cols ))
    x0=$(( col * cell_w + 15 )) y0=$(( row * cell_h + 15 ))
    # Fit inside box x box, keeping proportions.
    read -r dw dh < <(awk -v w="$w" -v h="$h" -v b="$box" 'BEGIN { s = b / (w > h ? w : h); if (s > 3) s = 3; printf "%d %d\n", w * s, h * s }')
    ix=$(( x0 + (box - dw) / 2 )) iy=$(( y0 + (box - dh) / 2 ))
    echo "<rect x='$x0' y='$y0' width='$box' height='$box' fill='url(#chk)' stroke='#c9c2d6'/>"
    if [ -f "$assets/$name" ]; then
      echo "<image x='$ix' y='$iy' width='$dw' height='$dh' preserveAspectRatio='none' xlink:href='data:image/png;base64,$(base64 -w0 "$assets/$name")'/>"
    else
      echo "<text x='$(( x0 + box / 2 ))' y='$(( y0 + box / 2 ))' text-anchor='middle' font-family='Andika' font-size='18' fill='#d03030'>MISSING</text>"
    fi
    echo "<text x='$(( x0 + box / 2 ))' y='$(( y0 + box + 22 ))' text-anchor='middle' font-family='Andika' font-weight='bold' font-size='16' fill='#3d2c48'>$name</text>"
    echo "<text x='$(( x0 + box / 2 ))' y='$(( y0 + box + 40 ))' text-anchor='middle' font-family='Andika' font-size='14' fill='#6d607a'>${w} × ${h}</text>"
    i=$(( i + 1 ))
  done < "$manifest"
  echo "</svg>"
} > "$svg"
"$RSVG" -o "$out" "$svg"
echo "contact sheet: $out ($count images)"
