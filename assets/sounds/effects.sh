#!/usr/bin/env bash
# effects.sh RECIPE NAME OUT.mp3 SOX LAME
# The game's short sound effects, synthesised with sox so they are kept as
# text. Each stays soft: rounded attacks, no harsh highs, peaks well below
# full scale, since small children often play with the volume up.
set -euo pipefail
recipe="$1" name="$2" out="$3"
SOX="$4" LAME="$5"
. "$(dirname "$0")/../../tools/assets/encode-mp3.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
wav="$work/out.wav"
rate=(-r 44100 -c 1 -b 16)

# note FILE FREQ LENGTH DELAY GAIN: a bell-like tone (fundamental plus a
# quiet octave) with a fast rise and a long soft decay, DELAY seconds in.
note() {
  local octave tail
  octave="$(awk -v f="$2" 'BEGIN { print f * 2 }')"
  tail="$(awk -v l="$3" 'BEGIN { print l - 0.01 }')"
  "$SOX" -n "${rate[@]}" "$1" synth "$3" sine "$2" sine "$octave" remix 1v0.85,2v0.15 \
    fade q 0.004 "$3" 0 fade l 0 "$3" "$tail" gain "$5" pad "$4"
}

case "$recipe" in
  tap)
    # A soft "bloop": a sine gliding up as it dies away, like a bubble popping.
    "$SOX" -n "${rate[@]}" "$wav" synth 0.11 sine 380/900 fade q 0.003 0.11 0.09 \
      lowpass 2500 gain -n -14 pad 0.005 0.02
    ;;
  click)
    # A short wooden "tock": two damped partials and a hint of noise.
    "$SOX" -m -v 0.5 "|$SOX -n -r 44100 -c 1 -p synth 0.05 sine 1250 fade q 0.001 0.05 0.045" \
               -v 0.25 "|$SOX -n -r 44100 -c 1 -p synth 0.03 sine 2600 fade q 0.001 0.03 0.028" \
               -v 0.12 "|$SOX -n -r 44100 -c 1 -p synth 0.012 pinknoise fade q 0.001 0.012 0.01 highpass 1500" \
      "$wav" lowpass 5000 gain -n -14 pad 0.003 0.02
    ;;
  sparkle)
    # A quick rising twinkle: C6 E6 G6 C7 G7 as soft bells, with a little
    # room around them.
    note "$work/n1.wav" 1046.5 0.55 0.00 -2
    note "$work/n2.wav" 1318.5 0.55 0.06 -3
    note "$work/n3.wav" 1568.0 0.60 0.12 -4
    note "$work/n4.wav" 2093.0 0.65 0.18 -5
    note "$work/n5.wav" 3136.0 0.55 0.26 -11
    "$SOX" -m -v 0.3 "$work/n1.wav" -v 0.3 "$work/n2.wav" -v 0.3 "$work/n3.wav" -v 0.3 "$work/n4.wav" -v 0.3 "$work/n5.wav" \
      "$wav" lowpass 7000 reverb 30 50 40 gain -n -14 pad 0 0.05
    ;;
  *)
    fail "$name" "no recipe called '$recipe' in effects.sh"
    ;;
esac

encode_mp3 "$name" "$wav" "$out" 0.02 2.0
