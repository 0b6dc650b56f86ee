#!/usr/bin/env bash
# Packs the project's own sample book (samples/sample) into an EPUB: mimetype first and stored.
set -euo pipefail
out=$(realpath -m "${1:?usage: make-sample.sh OUT.epub}")
cd "$(dirname "$0")/../samples/sample"
rm -f "$out"
zip -q -X -0 "$out" mimetype
zip -q -X -r -9 "$out" META-INF OEBPS
