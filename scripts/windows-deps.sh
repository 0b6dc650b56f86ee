#!/usr/bin/env bash
# Everything the Windows build needs, for a build folder (default build-win):
#  - the Debian packages of the cross compiler, Wine and NSIS, and a zh_CN.UTF-8 locale (Wine
#    takes its ANSI code page from the locale it starts in, and the tests need 936 once);
#  - the libraries that Debian has no Windows package of (minizip, libdeflate, pugixml, gumbo,
#    marisa, OpenCC, GoogleTest),
#    built with the cross compiler from Debian's own source packages, of the very versions the
#    Linux build links, into BUILD/deps/prefix. zlib is Debian's libz-mingw-w64-dev.
# The sources come through `apt-get source` with a private sources list in BUILD/deps/apt; the
# machine's apt configuration is not touched. A library already in the prefix is not built again.
# Runs as root or through sudo (for the packages and the locale only).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${1:-build-win}
mkdir -p "$build"
build=$(cd "$build" && pwd)
deps=$build/deps
prefix=$deps/prefix
triplet=x86_64-w64-mingw32
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# --- Debian packages -------------------------------------------------------------------------
packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 nsis
  googletest locales dpkg-dev cmake ninja-build pkg-config
  libpugixml-dev libgumbo-dev libminizip-dev libdeflate-dev libopencc-dev libopencc-data locales python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$repo/scripts/install-deps.sh" locale

# --- Debian source packages through a private sources list --------------------------------------
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
aptdir=$deps/apt
mkdir -p "$deps/src" "$prefix"
apt_private() {  # suite: the options that make apt read that suite's private list
  local list=$aptdir/$1
  if [ ! -f "$list/sources.list" ]; then
    mkdir -p "$list/lists/partial"
    local signed=""
    [ -f "$keyring" ] && signed="[signed-by=$keyring] "
    echo "deb-src ${signed}${mirror} $1 main" > "$list/sources.list"
  fi
  echo "-o Dir::Etc::SourceList=$list/sources.list -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=$list/lists"
  # As root, apt would hand the download to its own user, who cannot write into the build folder.
  [ "$(id -u)" -ne 0 ] || echo "-o APT::Sandbox::User=root"
}
updated=" "

# Fetches a source package of the given suite (and version, if not empty) into an empty folder.
download_source() {  # folder suite package version [--tar-only]
  local folder=$1 suite=$2 package=$3 version=$4 tar_only=${5:-}
  local options
  options=$(apt_private "$suite")
  if [[ "$updated" != *" $suite "* ]]; then
    # shellcheck disable=SC2086
    apt-get $options update -qq >&2 || return 1
    updated+="$suite "
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  # shellcheck disable=SC2086
  (cd "$folder" && apt-get $options source --download-only -qq $tar_only "$package${version:+=$version}" >&2) || return 1
}

# The source version of the installed Linux library, so that both builds use the same code.
installed_source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

# Fetches and unpacks a source package once, Debian's patches applied; prints the unpacked folder.
fetch_source() {  # package version
  local package=$1 version=$2 dir=$deps/src/$1-$2 download=$deps/src/download-$1
  if [ ! -f "$dir/.unpacked" ]; then
    download_source "$download" bookworm "$package" "$version" || return 1
    rm -rf "$dir"
    dpkg-source --no-check -x "$download"/*.dsc "$dir" >/dev/null || return 1
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

stamp_ok() { [ -f "$prefix/.built-$1" ] && [ "$(cat "$prefix/.built-$1")" = "$2" ]; }
stamp() { echo "$2" > "$prefix/.built-$1"; }

cc=$triplet-gcc-posix
ar=$triplet-gcc-ar-posix
# Their warnings are the upstream projects' business, not ours.
cflags="-O2 -w -D_WIN32_WINNT=0x0A00"

# Compiles C files into one static library; objects go to a folder of their own.
build_c_library() {
  local name=$1 objdir=$deps/obj/$1
  shift
  local includes=()
  while [ "$1" != "--" ]; do includes+=("$1"); shift; done
  shift
  rm -rf "$objdir"
  mkdir -p "$objdir" "$prefix/lib"
  local objects=()
  local file
  for file in "$@"; do
    local obj=$objdir/$(basename "${file%.c}").o
    $cc $cflags "${includes[@]}" -c "$file" -o "$obj"
    objects+=("$obj")
  done
  rm -f "$prefix/lib/lib$name.a"
  $ar rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

write_pc() {  # name version cflags libs
  mkdir -p "$prefix/lib/pkgconfig"
  cat > "$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for Windows, built from the Debian source package
Version: $2
Libs: -L\${libdir} $4
Cflags: $3
EOF
}

cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  -DPLAINLEAF_DEPS_PREFIX="$prefix")

# minizip: the Linux build's libminizip-dev comes from the source package "minizip" (zlib's
# contrib/minizip 1.1 with Debian's fixes); on Windows its Makefile adds iowin32.c.
version=$(installed_source_version libminizip-dev)
if ! stamp_ok minizip "$version"; then
  src=$(fetch_source minizip "$version")
  build_c_library minizip "-I$src" -- "$src"/ioapi.c "$src"/unzip.c "$src"/zip.c "$src"/mztools.c "$src"/iowin32.c
  mkdir -p "$prefix/include/minizip"
  cp "$src"/{ioapi,unzip,zip,mztools,crypt,iowin32}.h "$prefix/include/minizip/"
  # zlib comes through ZLIB::ZLIB (the static libz.a); "-lz" here would pick zlib1.dll.
  write_pc minizip "${version%%-*}" "-I\${includedir} -I\${includedir}/minizip" "-lminizip"
  stamp minizip "$version"
fi

# libdeflate: its library is the C files of lib/ and lib/x86/ (the CPU features are picked at run
# time) and its one header libdeflate.h, which marks no function for a DLL unless told to.
version=$(installed_source_version libdeflate-dev)
if ! stamp_ok libdeflate "$version"; then
  src=$(fetch_source libdeflate "$version")
  build_c_library deflate "-I$src" -- "$src"/lib/*.c "$src"/lib/x86/*.c
  cp "$src"/libdeflate.h "$prefix/include/"
  write_pc libdeflate "${version%%-*}" "-I\${includedir}" "-ldeflate"
  stamp libdeflate "$version"
fi

# gumbo: Debian builds it with autotools; its library is the C files of src/. The archive this
# machine reaches may not serve bookworm's gumbo-parser source; then the upstream tarball of the
# next release's package is taken (same API; see the README's Windows section).
version=$(installed_source_version libgumbo-dev)
gumbo_dir=$deps/src/gumbo-parser-$version
if ! stamp_ok gumbo "$version" && ! stamp_ok gumbo trixie; then
  if ( fetch_source gumbo-parser "$version" >/dev/null ) 2>"$deps/gumbo-fetch.log"; then
    stamp_name=$version
  else
    echo "windows-deps: gumbo-parser $version source not served; taking trixie's upstream tarball" >&2
    gumbo_dir=$deps/src/gumbo-parser-trixie
    if [ ! -f "$gumbo_dir/.unpacked" ]; then
      download_source "$deps/src/download-gumbo-trixie" trixie gumbo-parser "" --tar-only
      rm -rf "$gumbo_dir"
      mkdir -p "$gumbo_dir"
      tar -xf "$deps/src/download-gumbo-trixie"/*.orig.tar.* -C "$gumbo_dir" --strip-components=1
      touch "$gumbo_dir/.unpacked"
    fi
    stamp_name=trixie
  fi
  build_c_library gumbo "-I$gumbo_dir/src" -std=c99 -- "$gumbo_dir"/src/*.c
  cp "$gumbo_dir"/src/gumbo.h "$gumbo_dir"/src/tag_enum.h "$prefix/include/"
  write_pc gumbo "$stamp_name" "-I\${includedir}" "-lgumbo"
  stamp gumbo "$stamp_name"
fi

# pugixml: its own CMake project, which also installs the pugixml::pugixml package.
version=$(installed_source_version libpugixml-dev)
if ! stamp_ok pugixml "$version"; then
  src=$(fetch_source pugixml "$version")
  rm -rf "$deps/obj/pugixml"
  cmake -S "$src" -B "$deps/obj/pugixml" "${cmake_cross[@]}" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$deps/obj/pugixml" -j"$jobs" >/dev/null
  cmake --install "$deps/obj/pugixml" >/dev/null
  stamp pugixml "$version"
fi

# Fetches a source package's upstream tarball alone and unpacks it once; prints the folder. For
# the packages whose Debian part this machine's archive does not serve (as for gumbo above).
fetch_upstream() {  # package suite
  local dir=$deps/src/$1-$2-upstream download=$deps/src/download-$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    download_source "$download" "$2" "$1" "" --tar-only || return 1
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$download"/*.orig.tar.* -C "$dir" --strip-components=1
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Bookworm's source with Debian's patches when it is served, else the upstream tarball of
# bookworm, else that of the next release.
fetch_any() {  # package version
  ( fetch_source "$1" "$2" ) 2>/dev/null || ( fetch_upstream "$1" bookworm ) 2>/dev/null || fetch_upstream "$1" trixie
}

# marisa (the tries of OpenCC's dictionaries): its library is the C++ files of lib/.
cxx=$triplet-g++-posix
version=$(installed_source_version libmarisa0)
if ! stamp_ok marisa "$version"; then
  src=$(fetch_any marisa "$version")
  objdir=$deps/obj/marisa
  rm -rf "$objdir"
  mkdir -p "$objdir" "$prefix/lib" "$prefix/include"
  objects=()
  while IFS= read -r file; do
    obj=$objdir/$(echo "${file#"$src"/lib/}" | tr / _).o
    $cxx -O2 -w -std=c++11 "-I$src/include" "-I$src/lib" -c "$file" -o "$obj"
    objects+=("$obj")
  done < <(find "$src/lib" -name '*.cc' | sort)
  rm -f "$prefix/lib/libmarisa.a"
  $ar rcs "$prefix/lib/libmarisa.a" "${objects[@]}"
  cp -r "$src/include/marisa" "$src/include/marisa.h" "$prefix/include/"
  stamp marisa "$version"
fi

# OpenCC: its own CMake project, with the system's marisa and rapidjson (header-only: the headers
# of its source package) as Debian builds it. Only the library is built; the dictionaries are
# data, the same bytes everywhere, and come from Debian's libopencc-data (chinese/CMakeLists.txt
# puts them beside the programs).
version=$(installed_source_version libopencc-dev)
if ! stamp_ok opencc "$version"; then
  rapidjson=$(fetch_any rapidjson "")
  src=$(fetch_any opencc "$version")
  mkdir -p "$prefix/include/opencc"
  cp -r "$rapidjson/include/rapidjson" "$prefix/include/"
  rm -rf "$deps/obj/opencc"
  cmake -S "$src" -B "$deps/obj/opencc" "${cmake_cross[@]}" -DUSE_SYSTEM_MARISA=ON -DUSE_SYSTEM_RAPIDJSON=ON \
    -DENABLE_DARTS=OFF -DUSE_SYSTEM_TCLAP=OFF -DCMAKE_CXX_FLAGS="-w -I$prefix/include" >/dev/null
  cmake --build "$deps/obj/opencc" -j"$jobs" --target libopencc >/dev/null
  cp "$src"/src/*.hpp "$src"/src/opencc.h "$deps/obj/opencc"/src/opencc_config.h "$prefix/include/opencc/"
  cp "$deps/obj/opencc/src/libopencc.a" "$prefix/lib/libopencc.a"
  write_pc opencc "$(basename "$src")" "-I\${includedir} -I\${includedir}/opencc -DOpencc_BUILT_AS_STATIC" "-lopencc -lmarisa"
  stamp opencc "$version"
fi

# GoogleTest: Debian ships its source in /usr/src/googletest.
version=$(installed_source_version googletest)
if ! stamp_ok googletest "$version"; then
  rm -rf "$deps/obj/googletest"
  cmake -S /usr/src/googletest -B "$deps/obj/googletest" "${cmake_cross[@]}" -Dgtest_force_shared_crt=OFF >/dev/null
  cmake --build "$deps/obj/googletest" -j"$jobs" >/dev/null
  cmake --install "$deps/obj/googletest" >/dev/null
  stamp googletest "$version"
fi

echo "Windows libraries ready in $prefix"
