#!/usr/bin/env bash
# The Windows dialog end to end, driven from outside as a user would: plainleaf.exe under Wine on
# a virtual X display (Xvfb), worked by keyboard through xdotool. The source path (a folder and a
# book whose names have blanks and Chinese characters) is pasted into its box, the target path is
# typed, Enter converts, and the completion question is answered No; the text the dialog wrote
# must equal plainleaf-cli.exe's byte for byte. Then the About box through the system menu
# (Alt+Space, A), a picture of the dialog with the About box in front, Enter and Esc to end, and
# the program must exit with 0.
#
# Usage: scripts/windows-dialog-check.sh [WINDOWS-BUILD-DIR [PICTURE.png]]
#   defaults: build-win and BUILD/plainleaf-dialog-windows.png; the README's picture is renewed
#   with  scripts/windows-dialog-check.sh build-win docs/plainleaf-dialog-windows.png
#
# Wine runs with a prefix of its own (BUILD/wine-dialog) and its own server on a display of its
# own; everything started here is stopped on the way out, and every wait is bounded.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-win}" && pwd)
picture=${2:-$build/plainleaf-dialog-windows.png}
dialog=$build/plainleaf.exe
cli=$build/plainleaf-cli.exe
[ -f "$dialog" ] && [ -f "$cli" ] || { echo "windows-dialog-check: build $build first (plainleaf.exe, plainleaf-cli.exe)" >&2; exit 1; }

# --- Debian packages: the virtual display, the keyboard driver, the clipboard, the picture tools,
# and Wine's own fonts (the dialog font's face and the caption buttons' glyphs).
packages=(xvfb xdotool xclip x11-apps netpbm fonts-wine)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d)
xvfb_pid=
dialog_pid=
finish() {
  local code=$?
  [ -z "$dialog_pid" ] || kill "$dialog_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
  exit "$code"
}
trap finish EXIT
die() {
  echo "windows-dialog-check: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    echo "windows on the display:" >&2
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r id; do
      echo "  $(xdotool getwindowname "$id" 2>/dev/null)" >&2
    done
    xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$build/windows-dialog-failure.png" 2>/dev/null \
      && echo "the display as it was: $build/windows-dialog-failure.png" >&2
  fi
  exit 1
}

# --- The display: Xvfb picks a free number itself and tells it through a file descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# --- Wine: a Chinese Windows (code page 936, the program's own language), nothing of the user's.
export WINEPREFIX=$build/wine-dialog WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
win() { timeout -k 5 120 wine "$@" </dev/null; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 wineboot --init >/dev/null 2>&1 || die "wineboot failed"
  # No window manager runs: Wine draws the frames and captions itself, as Windows would.
  win reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
# Debian's Wine does not find its own fonts by itself; the prefix's font folder holds them.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -p

# --- The book, in a folder and under a name with blanks and Chinese characters; the reference
# text from the command line with the dialog's initial choices (book information, no chapter
# titles, speed first).
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
mkdir -p "$work/书 库" "$work/out put"
book="$work/书 库/红楼梦 第一回.epub"
cp ../shared/corpus/pandoc-epub3-hongloumeng-01-20.epub "$book"
target="$work/out put/result one.txt"
win "$cli" --quiet --book-info --no-chapter-titles --speed "$(windows_path "$book")" "$(windows_path "$work/reference.txt")" \
  || die "plainleaf-cli.exe failed on the book"

# --- The dialog.
find_window() {  # caption as a regular expression; the first match within 60 seconds
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
keys() {  # window, then xdotool key names
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  xdotool key --delay 80 "$@"
}
wine "$dialog" </dev/null >"$work/dialog.log" 2>&1 &
dialog_pid=$!
main=$(find_window '^Plainleaf \(Marrowbook SE Plug-in\)$')
[ -n "$main" ] || die "the dialog did not open"
echo "dialog open (window $main)"

# The focus starts on "转换"; Tab, Tab reach the source box. Its path goes in through the
# clipboard (xdotool cannot type Chinese into Wine), the target path is typed.
printf '%s' "$(windows_path "$book")" | xclip -selection clipboard
keys "$main" Tab Tab ctrl+v Tab
xdotool type --delay 40 "$(windows_path "$target")"
keys "$main" Return
question=$(find_window '^格式转换完成！$')
[ -n "$question" ] || die "no completion question after Enter"
[ -f "$target" ] || die "the question came but no text was written"
cmp "$target" "$work/reference.txt" || die "the dialog's text differs from plainleaf-cli.exe's"
echo "converted: the dialog's text equals plainleaf-cli.exe's ($(stat -c %s "$target") bytes)"
keys "$question" n
for _ in $(seq 50); do xdotool search --onlyvisible --name '^格式转换完成！$' >/dev/null 2>&1 || break; sleep 0.2; done
! xdotool search --onlyvisible --name '^格式转换完成！$' >/dev/null 2>&1 || die "the completion question stayed after No"

# The About box from the system menu, in front of the dialog; then the picture.
keys "$main" alt+space
sleep 1
keys "$main" a
about=$(find_window '^关于 Plainleaf$')
[ -n "$about" ] || die "no About box after Alt+Space, A"
sleep 1
# Both windows and a margin around them, as one picture.
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/main_/')"
eval "$(xdotool getwindowgeometry --shell "$about" | sed 's/^/about_/')"
# shellcheck disable=SC2154  # main_X etc. come from the geometry above
{
  left=$((main_X < about_X ? main_X : about_X))
  top=$((main_Y < about_Y ? main_Y : about_Y))
  right=$((main_X + main_WIDTH > about_X + about_WIDTH ? main_X + main_WIDTH : about_X + about_WIDTH))
  bottom=$((main_Y + main_HEIGHT > about_Y + about_HEIGHT ? main_Y + main_HEIGHT : about_Y + about_HEIGHT))
}
margin=12
left=$((left > margin ? left - margin : 0)) top=$((top > margin ? top - margin : 0))
mkdir -p "$(dirname "$picture")"
xwd -root -silent | xwdtopnm 2>/dev/null \
  | pamcut -left "$left" -top "$top" -width $((right - left + margin)) -height $((bottom - top + margin)) \
  | pnmtopng -compression 9 >"$picture.part"
mv "$picture.part" "$picture"
echo "picture: $picture"

# Enter closes the About box (its default button), Esc the dialog; the program ends with 0.
keys "$about" Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^关于 Plainleaf$' >/dev/null 2>&1 || break; sleep 0.2; done
! xdotool search --onlyvisible --name '^关于 Plainleaf$' >/dev/null 2>&1 || die "the About box stayed after Enter"
keys "$main" Escape
for _ in $(seq 150); do kill -0 "$dialog_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$dialog_pid" 2>/dev/null && die "the dialog did not end on Esc"
code=0
wait "$dialog_pid" || code=$?
dialog_pid=
[ "$code" -eq 0 ] || die "plainleaf.exe ended with $code"
echo "windows-dialog-check: passed"
