# Sourced by the sound scripts. encode_mp3 NAME IN.wav OUT.mp3 MIN_S MAX_S
# Encodes to MP3 and checks the decoded result, so a recipe that clips or
# comes out empty or too long fails the build with the sound's name.
# Needs $SOX and $LAME.

fail() { echo "error: sound $1: $2" >&2; exit 1; }

encode_mp3() {
  local name="$1" in="$2" out="$3" min_s="$4" max_s="$5"
  local tmp="$out.tmp.mp3"
  "$LAME" --quiet --noreplaygain -q 2 -V 3 "$in" "$tmp" || fail "$name" "lame could not encode it"
  local seconds peak
  seconds="$("$SOX" --i -D "$tmp" 2>/dev/null)" || fail "$name" "the encoded MP3 does not decode"
  # Peak of the decoded MP3: encoding can overshoot the WAV's peak a little,
  # so this is measured after it.
  peak="$("$SOX" "$tmp" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')"
  [ -n "$peak" ] || fail "$name" "cannot measure its peak"
  awk -v s="$seconds" -v lo="$min_s" -v hi="$max_s" 'BEGIN { exit !(s >= lo && s <= hi) }' ||
    fail "$name" "lasts ${seconds}s, expected ${min_s}s to ${max_s}s"
  awk -v p="$peak" 'BEGIN { exit !(p <= -3.0) }' || fail "$name" "peaks at ${peak} dBFS, above -3 dBFS"
  awk -v p="$peak" 'BEGIN { exit !(p >= -30.0) }' || fail "$name" "peaks at ${peak} dBFS: nearly silent"
  mv -f "$tmp" "$out"
}
