#!/usr/bin/env bash
# plainleaf-cli.exe under Wine with "-" as the target, its standard output as a Linux user of Wine
# gives it: a terminal, which Wine makes the program's console, and a pipe that `head` closes.
#  - On the console the text shows as its characters, the same whatever --encoding says (a
#    console takes characters, not bytes), without a byte-order mark.
#  - A pipe whose reader has had enough ends the run quietly: exit code 141 (as a writer killed
#    by SIGPIPE on Linux), nothing on stderr.
#
# Usage: standard-output-test.sh PLAINLEAF-CLI.exe SMALL-CHINESE-BOOK.epub LARGE-BOOK.epub
#   the small book's lines must fit on one line of the terminal; the large book's text must be
#   far more than a pipe holds.
# Runs in the WINEPREFIX of the test suite.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PLAINLEAF-CLI.exe SMALL-CHINESE-BOOK.epub LARGE-BOOK.epub" >&2; exit 2; }
cli=$1 small=$2 large=$3
export WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- the console ----------------------------------------------------------------------------------
# The text as a pipe gets it (UTF-8, the default of "-"): what the console must show.
timeout 120 wine "$cli" --speed "$small" - >"$work/text" </dev/null
grep -q '明日城' "$work/text" || fail "the book's text lacks its Chinese: $(head -c 200 "$work/text")"
# What the terminal shows, less what only a terminal has: its control sequences, CR before LF and
# the blanks that end a line.
shown() { sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' -e 's/\r//g' -e 's/ *$//' "$1"; }
expected=$(sed 's/ *$//' "$work/text")
for encoding in utf-8 utf-8-bom utf-16le utf-16be; do
  code=0
  # A terminal of `script`'s own, wide enough that no line of the book wraps.
  timeout 120 script -qec "stty cols 250 rows 50; exec wine '$cli' --speed --encoding $encoding '$small' -" /dev/null \
    </dev/null >"$work/console" 2>&1 || code=$?
  [ "$code" -eq 0 ] || fail "--encoding $encoding on a console: exit code $code"
  [[ "$(shown "$work/console")" == "$expected" ]] \
    || fail "--encoding $encoding on a console shows other characters than the text:
$(diff <(shown "$work/console") <(printf '%s\n' "$expected") | head -n 10)"
done

# --- a pipe that its reader closes early ------------------------------------------------------------
codes=$(set +o pipefail
        timeout 120 wine "$cli" --speed "$large" - 2>"$work/err" </dev/null | head -n 1 >"$work/head"
        echo "${PIPESTATUS[*]}")
[ "$codes" = "141 0" ] || fail "| head -n 1: exit codes $codes, expected 141 0"
[ ! -s "$work/err" ] || fail "| head -n 1: a message on standard error: $(cat "$work/err")"
[ -s "$work/head" ] || fail "| head -n 1: nothing came through the pipe"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "standard output on a console and through a closed pipe: all checks passed"
