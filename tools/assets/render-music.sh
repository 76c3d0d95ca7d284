#!/usr/bin/env bash
# render-music.sh SCORE.abc OUT.mp3 WORK_DIR ABC2MIDI FLUIDSYNTH SOUNDFONT SOX LAME
# Renders a looping piece of music from its ABC score. The score states its
# loop length with a line "%glintvale loop-beats N" and its tempo with
# "Q:1/4=BPM"; whatever rings on past the loop (release tails, reverb, the
# score's trailing rests) is mixed back onto the loop's start, so the file
# loops with no gap and no click: the end flows into the start exactly as
# the notes would have carried on.
set -euo pipefail
score="$1" out="$2" work="$3"
ABC2MIDI="$4" FLUIDSYNTH="$5" SOUNDFONT="$6" SOX="$7" LAME="$8"
name="$(basename "$out")"
. "$(dirname "$0")/encode-mp3.sh"

mkdir -p "$work"
rate=44100

beats="$(awk '/^%glintvale loop-beats / { print $3; exit }' "$score")"
bpm="$(awk -F= '/^Q:1\/4=/ { print $2 + 0; exit }' "$score")"
[ -n "$beats" ] || fail "$name" "its score $score has no '%glintvale loop-beats N' line"
[ -n "$bpm" ] && [ "$bpm" -gt 0 ] 2>/dev/null || fail "$name" "its score $score has no 'Q:1/4=BPM' tempo"
# The loop must be a whole number of samples, or it drifts by a fraction of
# a sample every time round.
loop_samples=$(( beats * 60 * rate / bpm ))
[ $(( beats * 60 * rate % bpm )) -eq 0 ] ||
  fail "$name" "$beats beats at $bpm bpm is not a whole number of samples at $rate Hz"

log="$work/abc2midi.log"
"$ABC2MIDI" "$score" -o "$work/music.mid" >"$log" 2>&1 || { cat "$log" >&2; fail "$name" "abc2midi rejected the score"; }
if grep -qiE "error|warning" "$log"; then
  cat "$log" >&2
  fail "$name" "abc2midi reported problems in $score"
fi

"$FLUIDSYNTH" -ni -q -g 0.5 -F "$work/render.wav" -r "$rate" "$SOUNDFONT" "$work/music.mid" >"$work/fluidsynth.log" 2>&1 ||
  { cat "$work/fluidsynth.log" >&2; fail "$name" "fluidsynth could not render it"; }

total="$("$SOX" --i -s "$work/render.wav")"
[ "$total" -gt "$loop_samples" ] ||
  fail "$name" "the score renders ${total} samples, shorter than its ${beats}-beat loop (${loop_samples})"
[ $(( total - loop_samples )) -le $(( 12 * rate )) ] ||
  fail "$name" "the score runs on $(( (total - loop_samples) / rate ))s past its ${beats}-beat loop; is loop-beats right?"

"$SOX" "$work/render.wav" "$work/loop.wav" trim 0 "${loop_samples}s"
"$SOX" "$work/render.wav" "$work/ringout.wav" trim "${loop_samples}s"
"$SOX" -m -v 1 "$work/loop.wav" -v 1 "$work/ringout.wav" "$work/folded.wav"
# The fold can only be as long as the loop; anything longer would mean the
# ring-out outlasted a whole pass, which the check above rules out.
"$SOX" "$work/folded.wav" "$work/final.wav" trim 0 "${loop_samples}s" gain -n -6

encode_mp3 "$name" "$work/final.wav" "$out" 20 90
