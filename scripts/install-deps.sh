#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Plainleaf need.
#   scripts/install-deps.sh        everything: build, run, tests, benchmarks, packaging
#   scripts/install-deps.sh run    only what building and running the two programs needs
#   scripts/install-deps.sh locale only the zh_CN.UTF-8 locale (also made by the first form)
# Idempotent: packages already present are left alone. Runs as root or through sudo.
# The tests that check the programs' Chinese texts run them in zh_CN.UTF-8 (Qt and Wine need the
# locale to exist; the programs take the language from the name alone), which is made with
# localedef where the machine lacks it.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libminizip-dev libdeflate-dev libpugixml-dev libgumbo-dev libopencc-dev opencc libopencc-data
  locales python3
  qt6-base-dev qt6-base-dev-tools libgl-dev
  zip fonts-noto-cjk qt6-translations-l10n
)
# The Python module (python/), its installation into a virtual environment, its tests and its
# benchmark's comparison with the usual Python recipe (ebooklib and BeautifulSoup).
python_packages=(
  python3 python3-dev pybind11-dev python3-pybind11
  python3-venv python3-setuptools python3-wheel python3-pytest
  python3-ebooklib python3-bs4
)
test_packages=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  unzip time xvfb xauth
  dpkg-dev file man-db lintian desktop-file-utils appstream bash-completion locales
  slurm-wlm munge python3-distributed
)

packages=("${run_packages[@]}")
make_locale=false
case "${1:-all}" in
  run) ;;
  all) packages+=("${test_packages[@]}" "${python_packages[@]}"); make_locale=true ;;
  locale) packages=(locales); make_locale=true ;;
  *) echo "usage: $0 [run|locale]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

if $make_locale && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
