#!/usr/bin/env bash
# Runs the command once on a hostile input and checks what it leaves behind.
# run-case.sh COMMAND WORK KIND EXTENSION STATUS STDERR TARGET SANITIZED
#   KIND, EXTENSION  the input (make-input.sh), written under WORK/in
#   STATUS           the exit status expected
#   STDERR           an extended regular expression the whole message must match, its carriage
#                    returns left out ("" for none)
#   TARGET           existing (a schema of an earlier run is there), missing-folder, folder,
#                    read-only, source (the source is named as the target too), or
#                    size-limit (an existing target, and no file may grow beyond 4 KB)
#   SANITIZED        ON in a sanitizer build, whose address space cannot be bounded
# Besides the status and the message: the run ends within two minutes of CPU and 4 GB of
# address space; it leaves no file in either folder but those there before and the target; a
# failure leaves the target (or the source) byte for byte as it was, a success writes a schema
# that holds nothing of the files outside WORK/in.
set -uo pipefail
command=$1 work=$2 kind=$3 ext=$4 status=$5 stderr=$6 mode=$7 sanitized=$8 reads=${9:-}
here=$(dirname "$0")
fail() { echo "FAIL: $*" >&2; [ -f "$work/stderr" ] && { echo "--- stderr:" >&2; head -c 2000 "$work/stderr" >&2; }; exit 1; }

rm -rf "$work"
mkdir -p "$work/in" "$work/out" || exit 1
"$here/make-input.sh" "$kind" "$work/in" "$ext" || fail "the input could not be made"
source=$work/in/source.$ext
target=$work/out/target.xsd
previous='<previous>a schema written earlier</previous>'
case $mode in
  existing | size-limit) printf '%s' "$previous" >"$target" ;;
  missing-folder) target=$work/out/missing/target.xsd ;;
  folder) mkdir "$target" && printf '%s' "$previous" >"$target/kept" ;;
  read-only) printf '%s' "$previous" >"$target" && chmod 444 "$target" ;;
  source) target=$source ;;
  *) fail "no target mode $mode" ;;
esac
kept=$target
[ "$mode" = folder ] && kept=$target/kept
[ -f "$kept" ] && cp "$kept" "$work/kept.before"
before() { (cd "$1" && find . | LC_ALL=C sort); }
before "$work/in" >"$work/in.before"
before "$work/out" >"$work/out.before"

(
  ulimit -t 120
  [ "$sanitized" = ON ] || ulimit -v 4000000
  [ "$mode" = size-limit ] && ulimit -f 4
  exec timeout 180 "$command" "$source" "$target"
) >"$work/stdout" 2>"$work/stderr"
got=$?

[ "$got" = "$status" ] || fail "exit status $got, expected $status"
if [ -n "$stderr" ]; then
  # Matched against the whole message, so ^ is its start and $ its end.
  message=$(cat "$work/stderr"; printf x)
  message=${message%x}
  message=${message//$'\r'/}
  [[ $message =~ $stderr ]] || fail "the message does not match: $stderr"
else
  [ -s "$work/stderr" ] && fail "a message where none was expected"
fi
[ "$(grep -c '' "$work/stderr")" -le 4 ] || fail "the message runs over more than four lines"
before "$work/in" | cmp -s - "$work/in.before" || fail "files appeared in or went from the source's folder: $(before "$work/in" | diff "$work/in.before" - | tr '\n' ' ')"
if [ "$got" = 0 ] && [ "$mode" != source ]; then
  [ -f "$target" ] || fail "no target was written"
  if [ "$reads" = reads ]; then
    grep -q leaked "$target" || fail "the schema lacks the declarations of the file the source names"
  else
    grep -q leaked "$target" && fail "the schema holds a file it was not asked to read"
  fi
  printf './target.xsd\n.\n' | LC_ALL=C sort | cmp -s - <(before "$work/out") || fail "the target's folder holds $(before "$work/out" | tr '\n' ' ')"
else
  before "$work/out" | cmp -s - "$work/out.before" || fail "files appeared in or went from the target's folder: $(before "$work/out" | diff "$work/out.before" - | tr '\n' ' ')"
  if [ -f "$work/kept.before" ]; then
    cmp -s "$kept" "$work/kept.before" || fail "$kept was changed"
  fi
fi
exit 0
