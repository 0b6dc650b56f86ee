#!/usr/bin/env bash
# The Windows installer and the portable archive, under Wine: a silent per-user installation, its
# files, shortcut and registry entries, a book converted by the installed command line, a silent
# uninstallation through the command that Windows' app list holds, and nothing of it left after.
#
# Two rounds: the default folder, for a user with no EPUB program; then a folder whose name has
# blanks and Chinese characters (as many users' profile folders have), for a user whose .epub
# files belong to another program, whose entries must come through both steps unchanged.
#
# Usage: installer-test.sh VERSION SETUP.exe PORTABLE.zip BUILD-CLI.exe BOOK.epub PREFIX
# PREFIX: a folder for this test's own Wine prefix, made afresh for each run, so that no other
# test's work folder or registry entry is mistaken for a trace of the installation, and removed
# at its end (a prefix takes some 700 MB). Only an empty folder or a Wine prefix is removed.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 VERSION SETUP.exe PORTABLE.zip BUILD-CLI.exe BOOK.epub PREFIX" >&2; exit 2; }
version=$1
setup=$(realpath "$2")
zip=$(realpath "$3")
build_cli=$(realpath "$4")
book=$(realpath "$5")
prefix=$(realpath -m "$6")
if [ -e "$prefix" ] && [ -n "$(ls -A "$prefix")" ] && [ ! -f "$prefix/system.reg" ]; then
  echo "$prefix is neither empty nor a Wine prefix: not removed, not used" >&2
  exit 2
fi
export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko question, and no menu entry on the host for the shortcut the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A Chinese user's Windows: Chinese names pass through command lines, and reg.exe answers in 936.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
unset DISPLAY WAYLAND_DISPLAY

scratch=$(mktemp -d)
# The prefix's server (nothing else uses it), then the prefix itself; also what an interrupted
# run left.
remove_prefix() {
  [ -e "$prefix" ] || return 0
  timeout 60 wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
}
finish() {
  remove_prefix
  rm -rf "$scratch"
}
trap finish EXIT
remove_prefix

# Every Wine call is bounded: a hung program fails the test instead of holding CI.
win() { timeout -k 5 120 wine "$@" </dev/null; }
timeout 300 wineboot --init >/dev/null 2>&1
# One server for the whole test (stopped on the way out) instead of one started per Wine call.
wineserver -p 2>/dev/null || true  # (already running after a fresh wineboot)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() {  # what actual expected
  [[ "$2" == "$3" ]] || fail "$1: [$2], expected [$3]"
}

win_var() { win cmd /c echo "%$1%" | iconv -f GBK -t UTF-8 | tr -d '\r\n'; }
# A path on the prefix's drive C: as the host sees it (winepath would cost a Wine start per call).
unix_path() {
  [[ "$1" == [Cc]:\\* ]] || { echo "not on drive C: $1" >&2; return 1; }
  local rest=${1:3}
  printf '%s/drive_c/%s' "$WINEPREFIX" "${rest//\\//}"
}
local_app_data=$(win_var LOCALAPPDATA)
app_data=$(win_var APPDATA)
[[ "$local_app_data" == [Cc]:\\* && "$app_data" == [Cc]:\\* ]] \
  || { echo "no user folders in $WINEPREFIX: [$local_app_data] [$app_data]" >&2; exit 1; }
shortcut=$(unix_path "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Plainleaf.lnk")
work_root=$(unix_path "$local_app_data\\Plainleaf")

uninstall_key='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plainleaf'
classes='HKEY_CURRENT_USER\Software\Classes'
progid_key="$classes\\Plainleaf.epub"
application_key="$classes\\Applications\\plainleaf.exe"
epub_key="$classes\\.epub"
open_with_key="$epub_key\\OpenWithProgids"
# (no blank in any of them: they go unquoted into cmd's command lines)
our_keys=("$uninstall_key" "$progid_key" "$application_key" "$epub_key")
default_dir="$local_app_data\\Programs\\Plainleaf"
unusual_dir="$local_app_data\\Programs\\纯文本 Plain leaf"

# The registry below our keys, read in one Wine call, into `registry`: "KEY|NAME" -> "TYPE DATA"
# for each value and "KEY|" -> "" for each key. The default value, whose name reg.exe prints
# translated, is named @default.
declare -A registry
read_registry() {
  registry=()
  local commands="" key="" line name type data
  for key in "${our_keys[@]}"; do commands+="reg query $key /s & "; done
  while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ "$line" == HKEY_* ]]; then
      key=$line
      registry["$key|"]=""
    elif [[ "$line" == "    "[^\ ]* && -n "$key" ]]; then
      IFS=$'\t' read -r name type data < <(awk -F '    ' '{ data = $4; for (i = 5; i <= NF; i++) data = data FS $i; print $2 "\t" $3 "\t" data }' <<<"$line")
      [[ "$name" == "("*")" ]] && name=@default
      registry["$key|$name"]="$type $data"
    fi
  done < <(win cmd /c "${commands% & }" 2>/dev/null | iconv -f GBK -t UTF-8)
}
has_key() { [ -n "${registry["$1|"]+set}" ]; }
value_of() { printf '%s' "${registry["$1|$2"]-(missing)}"; }
expect_value() {  # key name type data
  expect_eq "$1 [$2]" "$(value_of "$1" "$2")" "$3 $4"
}

# What the first round left, for the second to start from a clean slate.
clear_traces() {
  local commands="" key
  for key in "${our_keys[@]}"; do commands+="reg delete $key /f & "; done
  win cmd /c "${commands% & }" >/dev/null 2>&1 || true
  rm -rf "$(unix_path "$default_dir")" "$(unix_path "$unusual_dir")" "$shortcut" "$work_root"
}

# --- the portable archive: one folder with the programs, the library and the readme ---------------
mkdir "$scratch/portable"
(cd "$scratch/portable" && cmake -E tar xf "$zip")
# OpenCC's dictionaries as the build folder has them beside its programs.
opencc_files=$(cd "$(dirname "$4")/opencc" && find . -type f | sed 's|^\./|opencc/|' | sort | tr '\n' ' ' | sed 's/ $//')
[ -n "$opencc_files" ] || fail "no OpenCC dictionaries beside $4"
expected_portable=$(for f in include/plainleaf/plainleaf.h lib/libplainleaf.dll.a plainleaf-cli.exe plainleaf.dll plainleaf.exe \
  readme.txt $opencc_files; do echo "Plainleaf-$version/$f"; done | sort | tr '\n' ' ' | sed 's/ $//')
expect_eq "portable archive" "$(cd "$scratch/portable" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')" \
  "$expected_portable"
portable=$scratch/portable/Plainleaf-$version
expect_eq "readme line ends" "$(grep -c $'\r$' "$portable/readme.txt")" "$(wc -l < "$portable/readme.txt")"

# No administrator rights asked: the installer's manifest runs it as the invoking user.
grep -qa 'requestedExecutionLevel level="asInvoker"' "$setup" || fail "the installer asks for elevation"

mkdir "$scratch/setup"
cp "$setup" "$scratch/setup/"

# A book with blanks and Chinese characters in its name, converted by the build's own program.
cp "$book" "$scratch/红楼梦 第一回.epub"
(cd "$scratch" && win "$build_cli" --quiet "红楼梦 第一回.epub" build.txt) || fail "the build's plainleaf-cli.exe failed"
(cd "$scratch" && win "$build_cli" --quiet --chinese s2t "红楼梦 第一回.epub" build-s2t.txt) ||
  fail "the build's plainleaf-cli.exe --chinese s2t failed"

# A whole path as Wine's code page 936 spells it (the ANSI form inside a shortcut).
in_936() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

round() {  # install folder ("" for the default), other EPUB program present (0/1)
  local dir=$1 other=$2
  echo "--- install into ${dir:-the default folder}$([ "$other" -eq 1 ] && echo ', beside another EPUB program')"
  if [ "$other" -eq 1 ]; then
    win cmd /c "reg add $epub_key /ve /d OtherReader.epub /f & reg add $open_with_key /v OtherReader.epub /t REG_NONE /f" >/dev/null
  fi

  local setup_win code=0
  setup_win="Z:${scratch//\//\\}\\setup\\$(basename "$setup")"
  if [ -z "$dir" ]; then
    dir=$default_dir
    win "$setup_win" /S || code=$?
  else
    # /D= must stand unquoted at the end of the command line, blanks and all; cmd passes it so
    # (the installer's own path, in the scratch folder, has no blank to quote).
    win cmd /c "$setup_win /S /D=$dir" || code=$?
  fi
  expect_eq "installer exit code" "$code" 0
  local unix_dir
  unix_dir=$(unix_path "$dir")

  # Files: the programs as the portable archive has them, and the uninstaller; nothing else.
  local expected_files="plainleaf-cli.exe plainleaf.exe uninstall.exe"
  expect_eq "installed files" "$(cd "$unix_dir" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')" \
    "$(echo "$expected_files opencc $opencc_files" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')"
  local program
  for program in plainleaf-cli.exe plainleaf.exe; do
    cmp -s "$unix_dir/$program" "$portable/$program" || fail "$program differs from the portable archive's"
  done

  # The app list's entry.
  read_registry
  local u=$uninstall_key
  if has_key "$u"; then
    expect_value "$u" DisplayName REG_SZ Plainleaf
    expect_value "$u" DisplayVersion REG_SZ "$version"
    expect_value "$u" DisplayIcon REG_SZ "\"$dir\\plainleaf.exe\",0"
    expect_value "$u" InstallLocation REG_SZ "$dir"
    expect_value "$u" UninstallString REG_SZ "\"$dir\\uninstall.exe\""
    expect_value "$u" QuietUninstallString REG_SZ "\"$dir\\uninstall.exe\" /S"
    expect_value "$u" NoModify REG_DWORD 0x1
    expect_value "$u" NoRepair REG_DWORD 0x1
    [[ "$(value_of "$u" Publisher)" == "REG_SZ "?* ]] || fail "no Publisher: [$(value_of "$u" Publisher)]"
    # In KiB: the programs' size, give or take a KiB per file for rounding.
    local size bytes=0 count=0
    size=$(value_of "$u" EstimatedSize)
    for program in $expected_files $opencc_files; do
      [ "$program" = uninstall.exe ] && continue
      bytes=$((bytes + $(stat -c %s "$unix_dir/$program"))) count=$((count + 1))
    done
    if [[ "$size" == "REG_DWORD 0x"* ]]; then
      size=$((16#${size#REG_DWORD 0x}))
      if [ $((size - bytes / 1024)) -lt -"$count" ] || [ $((size - bytes / 1024)) -gt "$count" ]; then
        fail "EstimatedSize $size KiB for $bytes bytes of programs"
      fi
    else
      fail "EstimatedSize [$size]"
    fi
  else
    fail "no $u"
  fi
  local quiet_uninstall
  quiet_uninstall=$(value_of "$u" QuietUninstallString)
  quiet_uninstall=${quiet_uninstall#REG_SZ }

  # The shortcut and the "Open with" entries, which start the dialog.
  if [ -f "$shortcut" ]; then
    LC_ALL=C grep -qaF -- "$(in_936 "$dir\\plainleaf.exe")" "$shortcut" \
      || fail "the shortcut does not lead to $dir\\plainleaf.exe"
  else
    fail "no Start-menu shortcut"
  fi
  local command="\"$dir\\plainleaf.exe\" \"%1\""
  expect_value "$progid_key\\shell\\open\\command" @default REG_SZ "$command"
  expect_value "$progid_key\\DefaultIcon" @default REG_SZ "\"$dir\\plainleaf.exe\",0"
  expect_value "$application_key\\shell\\open\\command" @default REG_SZ "$command"
  expect_value "$application_key\\SupportedTypes" .epub REG_SZ ""
  expect_value "$open_with_key" Plainleaf.epub REG_NONE ""
  # The user's choice of EPUB program stays as it was: none, or the other one.
  if [ "$other" -eq 1 ]; then
    expect_value "$epub_key" @default REG_SZ OtherReader.epub
    [[ "$(value_of "$open_with_key" OtherReader.epub)" == REG_NONE* ]] || fail "the other program left the Open-with list"
  else
    expect_eq ".epub's default program" "$(value_of "$epub_key" @default)" "(missing)"
  fi

  # The installed command line converts like the build's own.
  rm -f "$scratch/installed.txt"
  (cd "$scratch" && win "$dir\\plainleaf-cli.exe" --quiet "红楼梦 第一回.epub" installed.txt) \
    || fail "the installed plainleaf-cli.exe failed"
  [ "$(stat -c %s "$scratch/installed.txt" 2>/dev/null || echo 0)" -gt 1000 ] || fail "the installed program wrote no text"
  cmp -s "$scratch/installed.txt" "$scratch/build.txt" || fail "the installed program's text differs from the build's"
  # ... and finds its dictionaries beside itself, in a folder of any name.
  rm -f "$scratch/installed-s2t.txt"
  (cd "$scratch" && win "$dir\\plainleaf-cli.exe" --quiet --chinese s2t "红楼梦 第一回.epub" installed-s2t.txt) ||
    fail "the installed plainleaf-cli.exe --chinese s2t failed"
  cmp -s "$scratch/installed-s2t.txt" "$scratch/build-s2t.txt" || fail "the installed program's s2t text differs from the build's"

  # Uninstall the way the app list does. The uninstaller copies itself to the temporary folder
  # and returns at once; the copy does the work: wait for its last step, the entry's removal,
  # and for the copy to end (bounded, like everything here).
  echo "--- uninstall: $quiet_uninstall"
  if [[ "$quiet_uninstall" =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
    # shellcheck disable=SC2086  # the arguments as the entry spells them
    win "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} || fail "the uninstaller exits $?"
  else
    fail "QuietUninstallString [$quiet_uninstall] is not a quoted program and its arguments"
  fi
  local waited=0
  while { win reg query "$u" >/dev/null 2>&1 || uninstaller_running; } && [ "$waited" -lt 60 ]; do
    sleep 1
    waited=$((waited + 1))
  done
  [ "$waited" -lt 60 ] || fail "the uninstaller did not finish within 60 seconds"

  # Nothing of the installation left; the other program's entries untouched.
  [ ! -e "$unix_dir" ] || fail "the install folder is left: $(find "$unix_dir" | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "the shortcut is left"
  [ ! -e "$work_root" ] || fail "the work root is left: $(find "$work_root" | tr '\n' ' ')"
  read_registry
  local left
  left=$( ((${#registry[@]} == 0)) || printf '%s\n' "${!registry[@]}" | sort | tr '\n' ' ')
  if [ "$other" -eq 1 ]; then
    # .epub with its default value, OpenWithProgids with the other program's value: nothing more.
    expect_eq "registry after uninstalling" "$left" \
      "$epub_key| $epub_key|@default $open_with_key| $open_with_key|OtherReader.epub "
    expect_value "$epub_key" @default REG_SZ OtherReader.epub
  else
    expect_eq "registry after uninstalling" "$left" ""
  fi
  return 0
}

# The uninstaller's copy in the temporary folder, known by the "_?=" it is started with, in this
# prefix: its processes carry the prefix in their environment.
uninstaller_running() {
  local proc
  for proc in /proc/[0-9]*; do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "$proc/environ" 2>/dev/null || continue
    tr '\0' ' ' <"$proc/cmdline" 2>/dev/null | grep -qF '_?=' && return 0
  done
  return 1
}

round "" 0
clear_traces
round "$unusual_dir" 1

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installer and portable archive: all checks passed"
