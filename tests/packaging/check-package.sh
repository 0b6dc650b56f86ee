#!/usr/bin/env bash
# Builds the Debian package from a finished build with cpack, unpacks it into a scratch root and
# checks what is in it: the control fields, the exact file list, that the packed plainleaf-cli
# converts the sample book, that the man pages, desktop entry and AppStream metadata are valid,
# and that lintian finds no error (its warnings are printed). Needs the tools that
# scripts/install-deps.sh installs: dpkg-dev, man-db, file, desktop-file-utils, appstream, lintian.
#   check-package.sh BUILD-DIR SOURCE-DIR WORK-DIR [CPACK]
set -euo pipefail
build=$1 src=$2 work=$3 cpack=${4:-cpack}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
failed=0
Fail() { echo "FAIL: $*"; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; exit 1
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "cpack made ${#debs[@]} packages"; ls "$work/out"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The version is the changelog's, and the name the one apt users expect.
version=$(dpkg-parsechangelog -l "$src/res/debian/changelog" -S Version)
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || Fail "package version $(dpkg-deb -f "$deb" Version), changelog $version"
[ "$(basename "$deb")" = "plainleaf_${version}_$(dpkg --print-architecture).deb" ] || Fail "file name $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for library in libc6 libstdc++6 libminizip1 libpugixml1v5 libgumbo1 libqt6widgets6 qt6-qpa-plugins; do
  [[ $names == *" $library "* ]] || Fail "Depends lacks $library"
done

# Exactly the expected files (directories apart); links and modes as Debian wants them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort >"$work/files.txt"
if ! diff -u <(LC_ALL=C sort "$here/package-files.txt") "$work/files.txt"; then Fail "file list differs"; fi
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print "owner:", $0}' | grep . && Fail "files not owned by root"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" {print}
                          $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" {print}
                          $1 ~ /^d/ && $1 != "drwxr-xr-x" {print}' | grep . && Fail "unusual modes above"

root=$work/root
dpkg -x "$deb" "$root"
for program in plainleaf plainleaf-cli; do
  file -b "$root/usr/bin/$program" | grep -q 'ELF.*, stripped' || Fail "$program is not a stripped ELF program"
done
[ "$(readlink "$root/usr/share/bash-completion/completions/plainleaf")" = plainleaf-cli ] || Fail "completion link"

# The packed command line runs from the scratch root on this system's libraries.
"$root/usr/bin/plainleaf-cli" --version | grep -q . || Fail "plainleaf-cli --version"
bash "$src/scripts/make-sample.sh" "$work/sample.epub"
if "$root/usr/bin/plainleaf-cli" --quiet --chapter-titles "$work/sample.epub" "$work/sample.txt"; then
  [ "$(head -c 2 "$work/sample.txt" | od -An -tx1 | tr -d ' ')" = fffe ] || Fail "sample text lacks FF FE"
  grep -q '叶子的样书' <(iconv -f UTF-16 -t UTF-8 "$work/sample.txt") || Fail "sample text lacks the title"
else
  Fail "the packed plainleaf-cli did not convert the sample book"
fi

export LC_ALL=C.UTF-8
for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/zh_CN/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || Fail "man -l $(basename "$page")"
  [ -z "$warnings" ] || { echo "$warnings"; Fail "man warns on $(basename "$page")"; }
done
desktop=$root/usr/share/applications/plainleaf.desktop
grep -qx 'Exec=plainleaf %f' "$desktop" || Fail "desktop entry: Exec"
grep -qx 'MimeType=application/epub+zip;' "$desktop" || Fail "desktop entry: MimeType"
desktop-file-validate --no-hints "$desktop" || Fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; Fail "appstreamcli validate"; }

# Errors fail the test; warnings and the rest are shown for the record.
lintian --fail-on error --display-info "$deb" | tee "$work/lintian.log" || Fail "lintian reports errors"

[ $failed -eq 0 ] && echo "package checked: $(wc -l <"$work/files.txt") files"
exit $failed
