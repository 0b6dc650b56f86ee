#!/usr/bin/env bash
# The man pages, English and Chinese, render without a warning at the usual widths, and every
# option that plainleaf-cli --help lists (the same in both languages) is in both its man pages and
# in its bash completion.
#   check-docs.sh PLAINLEAF-CLI MAN-DIR COMPLETION-FILE
set -euo pipefail
cli=$1 man_dir=$2 completion=$3
export LC_ALL=C.UTF-8
failed=0

shopt -s nullglob
pages=("$man_dir"/*.1 "$man_dir"/zh_CN/*.1)
[ ${#pages[@]} -gt 2 ] || { echo "no man pages in $man_dir and $man_dir/zh_CN"; exit 1; }
for page in "${pages[@]}"; do
  for width in 60 80 100; do
    warnings=$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null) || { echo "man failed on $page"; failed=1; }
    if [ -n "$warnings" ]; then
      echo "${page#"$man_dir"/} at $width columns: man warns:"; echo "$warnings"; failed=1
    fi
  done
done

# The help in each language against the page of that language (LC_ALL=C.UTF-8 above: English).
help_options() { "$@" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' | sed 's/^[ ,]*//' | sort -u; }
options=$(help_options "$cli")
chinese_options=$(help_options env LC_ALL=zh_CN.UTF-8 "$cli")
[ -n "$options" ] || { echo "plainleaf-cli --help lists no option"; exit 1; }
[ "$options" = "$chinese_options" ] || { echo "the Chinese and the English help list different options"; failed=1; }
for page in "$man_dir/plainleaf-cli.1" "$man_dir/zh_CN/plainleaf-cli.1"; do
  # At several widths, so that an option broken by hyphenation at the end of a line shows.
  for width in 60 80 100; do
    rendered=$(MANWIDTH=$width man -l "$page" 2>/dev/null)
    if grep -E -- '(^|[^a-z0-9-])--?[a-z][a-z0-9-]*‐$' <<<"$rendered"; then
      echo "${page#"$man_dir"/} at $width columns hyphenates an option (above)"; failed=1
    fi
    for option in $options; do
      if ! grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$rendered"; then
        echo "${page#"$man_dir"/} at $width columns does not show $option whole"; failed=1
      fi
    done
  done
done
for option in $options; do
  if ! grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" "$completion"; then
    echo "the bash completion does not offer $option"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "man pages render cleanly; $(wc -w <<<"$options") options of --help documented and completed"
exit $failed
