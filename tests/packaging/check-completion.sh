#!/usr/bin/env bash
# The bash completion of plainleaf-cli and plainleaf, run as bash-completion runs it, on a folder
# of books, text files and sub-folders.
#   check-completion.sh COMPLETION-FILE
completion=$1
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "bash-completion is not installed"; exit 77; }
# shellcheck disable=SC1090
source "$framework"
source "$completion" || { echo "the completion file does not load"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir shelf out
touch a.epub B.EPUB c.Epub notes.txt cover.jpg shelf/d.epub

# The words offered after LINE (ending in the word being completed), sorted, on one line.
Offered() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

cases=(
  "plainleaf-cli --enc|--encoding"
  "plainleaf-cli --no-|--no-book-info --no-chapter-titles"
  "plainleaf-cli --up|--update"
  "plainleaf-cli --encoding |big5 gb18030 gbk utf-16be utf-16le utf-8 utf-8-bom"
  "plainleaf-cli --encoding g|gb18030 gbk"
  "plainleaf-cli --chinese s2|s2hk s2t s2tw s2twp"
  "plainleaf-cli --split |chapters toc"
  "plainleaf-cli --st|--strict-encoding"
  "plainleaf-cli --chinese t2s --split toc a.epub |- notes.txt out shelf"
  "plainleaf-cli --encoding utf-8|utf-8 utf-8-bom"
  "plainleaf-cli --newline |crlf lf"
  "plainleaf-cli --newline=c|crlf"
  "plainleaf-cli --encoding=utf-16|utf-16be utf-16le"
  "plainleaf-cli --output-dir=s|shelf"
  "plainleaf-cli --jo|--jobs"
  "plainleaf-cli -j |$(seq 1 "$(getconf _NPROCESSORS_ONLN)" | LC_ALL=C sort | paste -sd' ')"
  "plainleaf-cli |B.EPUB a.epub c.Epub out shelf"
  "plainleaf-cli --speed -j 2 --jobs 2 -j2 --encoding utf-8 --newline=lf |B.EPUB a.epub c.Epub out shelf"
  "plainleaf-cli a.epub |- notes.txt out shelf"
  "plainleaf-cli a.epub -|-"
  "plainleaf-cli --newline lf a.epub n|notes.txt"
  "plainleaf-cli -o out a.epub |B.EPUB a.epub c.Epub out shelf"
  "plainleaf-cli a.epub B.EPUB -o out |B.EPUB a.epub c.Epub out shelf"
  "plainleaf-cli -o |out shelf"
  "plainleaf-cli --output-dir s|shelf"
  "plainleaf-cli -- |B.EPUB a.epub c.Epub out shelf"
  "plainleaf-cli shelf/|shelf/d.epub"
  "plainleaf |B.EPUB a.epub c.Epub out shelf"
  "plainleaf a.epub |"
)
failed=0
for entry in "${cases[@]}"; do
  line=${entry%%|*} expected=${entry#*|}
  actual=$(Offered "$line")
  if [ "$actual" != "$expected" ]; then
    echo "after '$line': offered '$actual', expected '$expected'"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "${#cases[@]} completions as expected"
exit $failed
