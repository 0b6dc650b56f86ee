#!/usr/bin/env bash
# plainleaf-slurm, a bash script, picks its language by the rule plainleaf-cli follows, written
# again in bash: for a table of locale environments both programs answer a wrong option in the
# language the rule gives, so that the two cannot drift apart. Then, in each language, the help
# lists the same options, every error of a wrong command line is told in that language alone, and a
# submission (to a stand-in sbatch) reports its jobs in it.
#   check-slurm-language.sh PLAINLEAF-CLI PLAINLEAF-SLURM
set -euo pipefail
cli=$(readlink -f "$1") slurm=$(readlink -f "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plainleaf-slurm-language.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "$*"
    failed=1
}

# The program in nothing but the given locale variables. bash itself warns when LC_ALL names a
# locale that is not installed, before the script runs; that line is bash's, not the program's.
run_in() {
    local assignments=$1
    shift
    # shellcheck disable=SC2086 # the assignments are words of the table below
    env -i PATH="$PATH" $assignments "$@" 2>&1 | grep -v '^bash: warning: setlocale: ' || true
}

# The language of an answer: zh or en when it is exactly the Chinese or the English one.
language_of() {
    local answer=$1 chinese=$2 english=$3
    if [ "$answer" = "$chinese" ]; then
        echo zh
    elif [ "$answer" = "$english" ]; then
        echo en
    else
        printf 'neither: %q' "$answer"
    fi
}

cli_zh=$'plainleaf-cli: 未知的选项 --bogus\n用 plainleaf-cli --help 查看用法。'
cli_en=$'plainleaf-cli: unknown option --bogus\nRun plainleaf-cli --help for the usage.'
slurm_zh='plainleaf-slurm: 未知的选项 --bogus（plainleaf-cli 的选项放在 -- 之后）'
slurm_en="plainleaf-slurm: unknown option --bogus (plainleaf-cli's options go after --)"
# The locale variables, and the language they give.
while read -r expected assignments; do
    cli_says=$(language_of "$(run_in "$assignments" "$cli" --bogus)" "$cli_zh" "$cli_en")
    slurm_says=$(language_of "$(run_in "$assignments" "$slurm" --bogus)" "$slurm_zh" "$slurm_en")
    if [ "$cli_says" != "$expected" ] || [ "$slurm_says" != "$expected" ]; then
        fail "with '$assignments': expected $expected; plainleaf-cli answers $cli_says, plainleaf-slurm $slurm_says"
    fi
done <<'TABLE'
zh LANG=zh_CN.UTF-8
en LANG=C
zh LANGUAGE=zh_TW:en LANG=en_US.UTF-8
en LANGUAGE=zh LANG=C
zh LC_ALL=zh_CN LANG=en_US
en
en LANGUAGE=zh LC_ALL=POSIX LANG=zh_CN.UTF-8
en LANGUAGE=fr::EN:zh LANG=zh_CN.UTF-8
zh LANGUAGE=de_DE:fr LANG=zh_CN.UTF-8
zh LC_ALL= LC_MESSAGES=ZH_tw.Big5 LANG=en_US.UTF-8
zh LANG=zh
en LANG=zhx_CN
TABLE

chinese_env=LANG=zh_CN.UTF-8 english_env=LANG=C.UTF-8
has_han() { LC_ALL=C.UTF-8 grep -qP '\p{Han}' <<<"$1"; }
is_ascii() { [ -z "$(tr -d '\000-\177' <<<"$1")" ]; }

help_options() { grep -oE -- '(^|[ [,])--?[a-zA-Z][a-z0-9-]*' <<<"$1" | sed 's/^[ [,]*//' | sort -u; }
chinese_help=$(run_in "$chinese_env" "$slurm" --help)
english_help=$(run_in "$english_env" "$slurm" --help)
[[ $chinese_help == "用法: plainleaf-slurm "* ]] || fail "the Chinese help does not begin with 用法: $chinese_help"
[[ $english_help == "usage: plainleaf-slurm "* ]] || fail "the English help does not begin with usage: $english_help"
is_ascii "$english_help" || fail "the English help has other than ASCII: $english_help"
[ "$(help_options "$chinese_help")" = "$(help_options "$english_help")" ] ||
    fail "the Chinese and the English help list different options:" \
        "$(diff <(help_options "$chinese_help") <(help_options "$english_help"))"
[ "$(help_options "$english_help" | wc -l)" -gt 8 ] || fail "the help lists too few options: $english_help"

# Every error of a wrong command line: one line, exit 2, in the chosen language only.
mkdir -p "$scratch/empty" "$scratch/library/sub"
touch "$scratch/library/a.epub" "$scratch/library/sub/b.EPUB"
cd "$scratch"
while read -r words; do
    # shellcheck disable=SC2086 # the words of the command line
    for language in zh en; do
        if [ $language = zh ]; then assignments=$chinese_env; else assignments=$english_env; fi
        status=0
        answer=$(env -i PATH="$PATH" PLAINLEAF_CLI="$cli" $assignments "$slurm" $words 2>&1) || status=$?
        if [ $status -ne 2 ] || [ "$(wc -l <<<"$answer")" -ne 1 ] || [[ $answer != "plainleaf-slurm: "* ]]; then
            fail "plainleaf-slurm $words ($language): exit $status, not one line of error: $answer"
        elif [ $language = zh ] && ! has_han "$answer"; then
            fail "plainleaf-slurm $words: not told in Chinese: $answer"
        elif [ $language = en ] && ! is_ascii "$answer"; then
            fail "plainleaf-slurm $words: not told in English alone: $answer"
        fi
    done
done <<'ERRORS'
-n
-m
-c
-J
--job-dir
--sbatch
--bogus
-n 0 library out
-c 2x library out
library out extra
missing out
empty empty-out
ERRORS
[ ! -e "$scratch/out" ] || fail "a wrong command line made the output folder"

# A submission: the two informational lines, to a stand-in sbatch that answers as --parsable does.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/sbatch" <<'SBATCH'
#!/bin/sh
id=$(($(cat "$0.id" 2>/dev/null || echo 4710) + 1))
echo "$id" >"$0.id"
echo "$id;cluster"
SBATCH
chmod +x "$scratch/bin/sbatch"
submit() {
    rm -f "$scratch/bin/sbatch.id"
    env -i PATH="$scratch/bin:$PATH" PLAINLEAF_CLI="$cli" "$1" "$slurm" -n 4 -m 2 library "out-$2" 2>&1
}
jobs=$scratch/out-zh.slurm
expected="共 2 本书，分为 4 个任务（同时最多 2 个）：作业数组 4711，合并作业 4712
报告和日志在 $jobs 中；汇总将写到 $jobs/summary.txt"
answer=$(submit "$chinese_env" zh) || fail "the Chinese submission failed: $answer"
[ "$answer" = "$expected" ] || fail "the Chinese submission says: $answer"
jobs=$scratch/out-en.slurm
expected="2 books in 4 tasks (at most 2 at once): job array 4711, merge job 4712
reports and logs in $jobs; the summary will be $jobs/summary.txt"
answer=$(submit "$english_env" en) || fail "the English submission failed: $answer"
[ "$answer" = "$expected" ] || fail "the English submission says: $answer"

printf '#!/bin/sh\necho "sbatch: error: Batch job submission failed" >&2\nexit 1\n' >"$scratch/bin/sbatch"
status=0
submit "$english_env" refused >/dev/null || status=$?
[ $status -eq 2 ] || fail "a refused submission ends with $status, not 2"

[ $failed -eq 0 ] && echo "plainleaf-slurm and plainleaf-cli agree on the language; help, errors and submission in both"
exit $failed
