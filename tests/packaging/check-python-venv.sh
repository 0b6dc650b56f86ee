#!/usr/bin/env bash
# Installs the Python module as the README says: into a virtual environment of Debian's python3,
# offline, pip building it from the repository through setup.py (CMake; Debian's setuptools,
# wheel and pybind11; nothing downloaded). Then the installed module, away from the build folder
# and the repository, converts a book as plainleaf-cli does.
#   check-python-venv.sh SOURCE-DIR WORK-DIR CLI BOOK
set -euo pipefail
src=$1 work=$2 cli=$3 book=$4
unset PYTHONPATH
export PYTHONDONTWRITEBYTECODE=1
rm -rf "$work"
mkdir -p "$work"
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
if ! (cd "$src" && "$work/venv/bin/pip" install --no-build-isolation --no-index --no-cache-dir .) >"$work/pip.log" 2>&1; then
  cat "$work/pip.log"; exit 1
fi
"$cli" --quiet "$book" - >"$work/cli.txt"
cd "$work"
"$work/venv/bin/python" - "$work/venv" "$book" "$work/cli.txt" <<'EOF'
import sys, plainleaf
venv, book, expected = sys.argv[1:]
assert plainleaf.__file__.startswith(venv), plainleaf.__file__
assert plainleaf.convert(book, newline="\n") == open(expected, encoding="utf-8", newline="").read()
print(f"plainleaf {plainleaf.__version__} from {plainleaf.__file__} converts as plainleaf-cli does")
EOF
