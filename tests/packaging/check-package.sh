#!/usr/bin/env bash
# Builds the Debian packages from a finished build with cpack (plainleaf, the programs;
# libplainleaf1, the shared library; libplainleaf-dev, what programs that link it need;
# python3-plainleaf, the Python module), unpacks
# them into one scratch root and checks what is in them: the control fields, the exact file
# lists, that the packed plainleaf-cli converts the sample book, that the library exports its C
# interface alone under its SONAME, that a C program builds against the unpacked development
# package both with pkg-config and with find_package(Plainleaf) and converts the sample book, that
# Debian's python3 imports the unpacked module and converts the sample book with it, that
# the man pages, desktop entry and AppStream metadata are valid, and that lintian finds no error
# (its warnings are printed). Needs the tools that scripts/install-deps.sh installs: dpkg-dev,
# man-db, file, desktop-file-utils, appstream, lintian, pkg-config and the C compiler.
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
version=$(dpkg-parsechangelog -l "$src/res/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
packages=(plainleaf libplainleaf1 libplainleaf-dev python3-plainleaf)
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq ${#packages[@]} ] || { echo "cpack made ${#debs[@]} packages"; ls "$work/out"; exit 1; }
root=$work/root
: >"$work/files.txt"
for package in "${packages[@]}"; do
  # The version is the changelog's, and the names the ones apt users expect.
  deb=$work/out/${package}_${version}_${arch}.deb
  [ -f "$deb" ] || { Fail "no $(basename "$deb")"; continue; }
  echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || Fail "$package version $(dpkg-deb -f "$deb" Version), changelog $version"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$package Depends: $depends"
  names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
  case $package in
    plainleaf) wanted="libc6 libstdc++6 libminizip1 libpugixml1v5 libgumbo1 libqt6widgets6 qt6-qpa-plugins" ;;
    libplainleaf1) wanted="libc6 libstdc++6 libminizip1 libpugixml1v5 libgumbo1" ;;
    libplainleaf-dev) wanted=libplainleaf1
      [[ $depends == *"libplainleaf1 (= $version)"* ]] || Fail "libplainleaf-dev does not depend on this very libplainleaf1" ;;
    python3-plainleaf) wanted="libplainleaf1 python3 libc6 libstdc++6"
      [[ $depends == *"libplainleaf1 (= $version)"* ]] || Fail "python3-plainleaf does not depend on this very libplainleaf1" ;;
  esac
  for library in $wanted; do
    [[ $names == *" $library "* ]] || Fail "$package Depends lacks $library"
  done
  # Links and modes as Debian wants them.
  dpkg-deb -c "$deb" | awk -v p="$package" '$1 !~ /^d/ {print p, $6}' >>"$work/files.txt"
  dpkg-deb -c "$deb" | awk '$2 != "root/root" {print "owner:", $0}' | grep . && Fail "files not owned by root"
  dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" {print}
                            $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" {print}
                            $1 ~ /^d/ && $1 != "drwxr-xr-x" {print}' | grep . && Fail "unusual modes above"
  dpkg -x "$deb" "$root"
done
# Exactly the expected files of each package (directories apart).
LC_ALL=C sort -o "$work/files.txt" "$work/files.txt"
if ! diff -u <(LC_ALL=C sort "$here/package-files.txt") "$work/files.txt"; then Fail "file list differs"; fi
[ "$(dpkg-deb -I "$work/out/libplainleaf1_${version}_${arch}.deb" shlibs)" = "libplainleaf 1 libplainleaf1 (>= $version)" ] \
  || Fail "libplainleaf1's shlibs"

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

# The library: its SONAME, the plainleaf_* functions and nothing else exported.
libdir=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
library=$libdir/libplainleaf.so.$version
file -b "$library" | grep -q 'ELF.*shared object.*, stripped' || Fail "libplainleaf is not a stripped shared object"
[ "$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')" = libplainleaf.so.1 ] || Fail "SONAME"
nm -D --defined-only "$library" | awk '$2 != "A" && $3 !~ /^plainleaf_/ {print "exported:", $3}' | grep . \
  && Fail "the library exports more than plainleaf_*"
[ "$(nm -D --defined-only "$library" | grep -c ' T plainleaf_')" -ge 14 ] || Fail "the library lacks its functions"

# Someone else's C program against the unpacked development package: by pkg-config, and by
# find_package(Plainleaf); both find the library where the package put it and convert the book.
consumer=$work/consumer
mkdir -p "$consumer"
"$root/usr/bin/plainleaf-cli" --quiet "$work/sample.epub" "$consumer/cli.txt" || Fail "plainleaf-cli, default options"
export PKG_CONFIG_PATH=$libdir/pkgconfig
if cc -Wall -Werror -o "$consumer/by-pkg-config" "$here/consumer/convert.c" $(pkg-config --cflags --libs plainleaf) \
   >"$consumer/pkg-config.log" 2>&1; then
  LD_LIBRARY_PATH=$libdir "$consumer/by-pkg-config" "$work/sample.epub" "$consumer/a.txt" || Fail "pkg-config program"
  cmp -s "$consumer/a.txt" "$consumer/cli.txt" || Fail "the pkg-config program's text is not plainleaf-cli's"
else
  cat "$consumer/pkg-config.log"; Fail "no C program builds by pkg-config"
fi
[ "$(pkg-config --modversion plainleaf)" = "$version" ] || Fail "pkg-config version"
unset PKG_CONFIG_PATH
if cmake -S "$here/consumer" -B "$consumer/build" -DCMAKE_PREFIX_PATH="$root/usr" >"$consumer/cmake.log" 2>&1 \
   && cmake --build "$consumer/build" >>"$consumer/cmake.log" 2>&1; then
  LD_LIBRARY_PATH=$libdir "$consumer/build/convert" "$work/sample.epub" "$consumer/b.txt" || Fail "find_package program"
  cmp -s "$consumer/b.txt" "$consumer/cli.txt" || Fail "the find_package program's text is not plainleaf-cli's"
else
  cat "$consumer/cmake.log"; Fail "no C program builds with find_package(Plainleaf)"
fi

# The Python module as the package put it, in Debian's python3 with nothing of the build folder:
# the text of convert() is the command line's for "-", and convert_file() writes its bytes.
"$root/usr/bin/plainleaf-cli" --quiet "$work/sample.epub" - >"$work/cli-utf8.txt" || Fail "plainleaf-cli to -"
if ! PYTHONPATH=$root/usr/lib/python3/dist-packages LD_LIBRARY_PATH=$libdir PYTHONDONTWRITEBYTECODE=1 \
     /usr/bin/python3 - "$root" "$work/sample.epub" "$work/cli-utf8.txt" "$consumer/cli.txt" "$work/python.txt" <<'EOF'
import sys, plainleaf
root, book, utf8, default, target = sys.argv[1:]
assert plainleaf.__file__.startswith(root), plainleaf.__file__
assert plainleaf.__version__ == plainleaf._plainleaf.version()
assert plainleaf.convert(book, newline="\n") == open(utf8, encoding="utf-8", newline="").read()
plainleaf.convert_file(book, target)
assert open(target, "rb").read() == open(default, "rb").read()
EOF
then
  Fail "the packed Python module does not convert the sample book as plainleaf-cli does"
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
lintian --fail-on error --display-info "$work"/out/*.deb | tee "$work/lintian.log" || Fail "lintian reports errors"

[ $failed -eq 0 ] && echo "package checked: $(wc -l <"$work/files.txt") files"
exit $failed
