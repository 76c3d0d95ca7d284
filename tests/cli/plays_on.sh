#!/usr/bin/env bash
# plays_on.sh CASE -- GAME ARGS...
# Runs the game headless with a hostile settings or config file (or a
# file-size limit) made fresh for CASE, and passes if the game still plays
# (status 0, last line "screen: Main_screen") and says so once.
set -u
case_name="$1"
shift 2
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/data" "$t/config/glintvale"
settings="$t/data/settings.kv" config="$t/config/glintvale/glintvale.conf"
limit=unlimited
case "$case_name" in
  settings_fifo) mkfifo "$settings"; pattern='settings file .* is not a regular file; using defaults' ;;
  settings_link_to_dev_zero) ln -s /dev/zero "$settings"; pattern='settings file .* is not a regular file; using defaults' ;;
  settings_oversized) truncate -s 1G "$settings"; pattern='settings file .* is larger than 64 KiB; using defaults' ;;
  config_fifo) mkfifo "$config"; pattern='config file .* is not a regular file; ignored' ;;
  config_link_to_dev_zero) ln -s /dev/zero "$config"; pattern='config file .* is not a regular file; ignored' ;;
  config_oversized) truncate -s 1G "$config"; pattern='config file .* is larger than 64 KiB; ignored' ;;
  # The disk takes nothing more: the launch's settings write fails.
  size_limit)
    printf 'glintvale-settings 1\ni sound=0\n' >"$settings"
    before="$(cat "$settings")"
    limit=0 pattern='cannot write settings file .*File too large' ;;
  *) echo "unknown case $case_name"; exit 1 ;;
esac
# One pipe for both streams: under the size limit a file would take nothing.
out="$( (ulimit -f "$limit"; XDG_CONFIG_HOME="$t/config" exec timeout 20 "$@" --data-dir "$t/data" 2>&1) )"
rc=$?
echo "status $rc; output:"
echo "$out"
[[ $rc -eq 0 ]] || { echo "expected status 0"; exit 1; }
[[ "$(printf '%s\n' "$out" | tail -n 1)" == "screen: Main_screen" ]] || { echo "the game did not play on"; exit 1; }
[[ $(printf '%s\n' "$out" | grep -Ec -- "$pattern") -eq 1 ]] || { echo "expected one line matching: $pattern"; exit 1; }
if [[ $case_name == size_limit ]]; then
  [[ "$(cat "$settings")" == "$before" ]] || { echo "settings.kv changed"; exit 1; }
  [[ $(ls -A "$t/data" | wc -l) -eq 1 ]] || { echo "left behind: $(ls -A "$t/data")"; exit 1; }
fi
exit 0
