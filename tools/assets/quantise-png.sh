#!/usr/bin/env bash
# quantise-png.sh PNGQUANT LABEL RAW.png OUT.png
# Makes the shipped copy of a rendered image: a palette image from pngquant
# where that keeps it close to the render (quality 80-98, the slowest and
# best search; pngquant has no randomness, so a rebuild gives the same
# bytes), else the render itself. No dithering: the art is flat colours and
# smooth gradients, which dithering's noise makes three times the size (the
# main screen's 2x background: 254 KB dithered, 83 KB not) for no visible
# gain. The render stays where it is: the content
# tests measure every shipped image against it.
set -euo pipefail
pngquant="$1" label="$2" raw="$3" out="$4"
tmp="$out.q.tmp"
rm -f "$tmp"
set +e
"$pngquant" --quality=80-98 --nofs --speed 1 --strip --skip-if-larger --output "$tmp" -- "$raw"
rc=$?
set -e
case "$rc" in
  0) mv -f "$tmp" "$out" ;;
  # 98: no smaller; 99: not within the quality floor. The render ships as it is.
  98|99) rm -f "$tmp"; cp -f "$raw" "$out" ;;
  *) rm -f "$tmp"; echo "error: image $label: pngquant failed ($rc)" >&2; exit 1 ;;
esac
