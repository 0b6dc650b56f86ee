#!/usr/bin/env bash
# The Windows dialog end to end, driven from outside as a user would: plainleaf.exe under Wine on
# a virtual X display (Xvfb), worked by keyboard through xdotool. The source path (a folder and a
# book whose names have blanks and Chinese characters) is pasted into its box, the target path is
# typed, Enter converts, and the completion question is answered No; the text the dialog wrote
# must equal plainleaf-cli.exe's byte for byte. Then the About box through the system menu
# (Alt+Space, then the menu's last item), a picture of the dialog with the About box in front, Enter and Esc to end, and
# the program must exit with 0. All of it twice: with a Chinese UI language (the program's own,
# the one the picture shows) and with an English one, in which every caption the run waits for is
# the English one.
#
# Usage: scripts/windows-dialog-check.sh [WINDOWS-BUILD-DIR [PICTURE.png]]
#   defaults: build-win and BUILD/plainleaf-dialog-windows.png; the README's picture is renewed
#   with  scripts/windows-dialog-check.sh build-win docs/plainleaf-dialog-windows.png
#
# Wine runs with a prefix of its own (BUILD/wine-dialog, made for the run and removed after it)
# and its own server on a display of its own; everything started here is stopped on the way out,
# and every wait is bounded.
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
prefix=$build/wine-dialog
xvfb_pid=
dialog_pid=
# The prefix lasts for one run (it takes some 700 MB): its server is stopped, then it is removed,
# on the way out and before a run, after one that was interrupted.
remove_prefix() {
  [ -e "$prefix" ] || return 0
  WINEPREFIX=$prefix timeout 60 wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix timeout 60 wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
}
finish() {
  local code=$?
  [ -z "$dialog_pid" ] || kill "$dialog_pid" 2>/dev/null || true
  remove_prefix
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
  exit "$code"
}
trap finish EXIT
remove_prefix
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
# Each program takes its UI language from the locale it is started in; the English round starts
# the dialog in another.
export WINEPREFIX=$prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
win() { timeout -k 5 120 wine "$@" </dev/null; }
timeout 300 wineboot --init >/dev/null 2>&1 || die "wineboot failed"
# No window manager runs: Wine draws the frames and captions itself, as Windows would.
win reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Debian's Wine does not find its own fonts by itself; the prefix's font folder holds them.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
wineserver -p 2>/dev/null || true  # (already running after a fresh wineboot)

# --- The book, in a folder and under a name with blanks and Chinese characters, on the prefix's
# drive C: as a Windows user keeps books (and as the picture shows them); the reference text from
# the command line with the dialog's initial choices (book information, no chapter titles, speed
# first).
library="$WINEPREFIX/drive_c/电子书 库"
rm -rf "$library"
mkdir -p "$library"
cp ../shared/corpus/pandoc-epub3-hongloumeng-01-20.epub "$library/红楼梦 第一回.epub"
book_windows='C:\电子书 库\红楼梦 第一回.epub'
target_windows='C:\电子书 库\Hong Lou Meng 1.txt'
target="$library/Hong Lou Meng 1.txt"
win "$cli" --quiet --book-info --no-chapter-titles --speed "$book_windows" "Z:${work//\//\\}\\reference.txt" \
  || die "plainleaf-cli.exe failed on the book"

# --- The dialog.
find_window() {  # caption as a regular expression; the first match within 60 seconds
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}
keys() {  # window, then xdotool key names
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  xdotool key --delay 80 "$@"
}
capture() { xwd -id "$1" -silent | xwdtopnm 2>/dev/null; }

# One round in a locale: the captions of the completion question and the About box in its language,
# and where the picture goes (none: no picture).
drive_dialog() {
  local locale=$1 done_caption=$2 about_caption=$3 picture=$4
  rm -f "$target"
  LANG=$locale LC_ALL=$locale wine "$dialog" </dev/null >"$work/dialog.log" 2>&1 &
  dialog_pid=$!
  main=$(find_window '^Plainleaf \(Marrowbook SE Plug-in\)$')
  [ -n "$main" ] || die "the dialog did not open"
  echo "dialog open in $locale (window $main)"

  # The focus starts on the Convert button; Tab, Tab reach the source box. Its path goes in through the
  # clipboard (xdotool cannot type Chinese into Wine), the target path is typed.
  printf '%s' "$book_windows" | xclip -selection clipboard
  sleep 1  # for Wine's clipboard to learn of the new owner
  keys "$main" Tab Tab ctrl+v Tab
  xdotool type --delay 40 "$target_windows"
  keys "$main" Return
  question=$(find_window "^$done_caption\$")
  [ -n "$question" ] || die "no completion question after Enter"
  [ -f "$target" ] || die "the question came but no text was written"
  cmp "$target" "$work/reference.txt" || die "the dialog's text differs from plainleaf-cli.exe's"
  echo "converted: the dialog's text equals plainleaf-cli.exe's ($(stat -c %s "$target") bytes)"
  keys "$question" n
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$done_caption\$" >/dev/null 2>&1 || break; sleep 0.2; done
  ! xdotool search --onlyvisible --name "^$done_caption\$" >/dev/null 2>&1 || die "the completion question stayed after No"
  sleep 0.5
  capture "$main" >"$work/main.ppm"

  # The About box from the system menu, in front of the dialog; then the picture.
  # The menu holds the keyboard once open, so the next keys go to it with no focus change between.
  # Our item is the menu's last; Up from the top reaches it. (Its mnemonic A would do on Windows;
  # Wine's system menu has an "About Wine" of its own with the same letter, ahead of ours.)
  keys "$main" alt+space
  sleep 1
  xdotool key --delay 300 Up Return
  about=$(find_window "^$about_caption\$")
  [ -n "$about" ] || die "no About box from the system menu"
  sleep 1
  if [ -n "$picture" ]; then
    # The picture: each window as it draws itself (a capture of the whole screen misses the windows
    # that Wine opens later, which it leaves black): the dialog as the conversion left it, and the
    # About box beside it, on a desktop-coloured margin.
    capture "$about" >"$work/about.ppm"
    read -r main_width main_height < <(pamfile -size "$work/main.ppm")
    read -r about_width about_height < <(pamfile -size "$work/about.ppm")
    margin=16
    height=$(( (main_height > about_height ? main_height : about_height) + 2 * margin ))
    mkdir -p "$(dirname "$picture")"
    ppmmake '#3a6ea5' $((main_width + about_width + 3 * margin)) "$height" \
      | pnmpaste "$work/main.ppm" "$margin" "$margin" \
      | pnmpaste "$work/about.ppm" $((main_width + 2 * margin)) "$margin" \
      | pnmtopng -compression 9 >"$picture.part"
    mv "$picture.part" "$picture"
    echo "picture: $picture"
  fi

  # Enter closes the About box (its default button), Esc the dialog; the program ends with 0.
  keys "$about" Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$about_caption\$" >/dev/null 2>&1 || break; sleep 0.2; done
  ! xdotool search --onlyvisible --name "^$about_caption\$" >/dev/null 2>&1 || die "the About box stayed after Enter"
  keys "$main" Escape
  for _ in $(seq 150); do kill -0 "$dialog_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$dialog_pid" 2>/dev/null && die "the dialog did not end on Esc"
  code=0
  wait "$dialog_pid" || code=$?
  dialog_pid=
  [ "$code" -eq 0 ] || die "plainleaf.exe ended with $code"
}

drive_dialog zh_CN.UTF-8 '格式转换完成！' '关于 Plainleaf' "$picture"
drive_dialog C.UTF-8 'Conversion complete' 'About Plainleaf' ''
echo "windows-dialog-check: passed"
