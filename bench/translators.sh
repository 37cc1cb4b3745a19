#!/usr/bin/env bash
# The translators against their peers, side by side in one run and on the same files:
#   - schema inference from a generated 40 MB document of many records (dom_bench's), by
#     xsdmill, trang and XMLBeans' inst2xsd;
#   - the DocBook 4.5 DTD to XML Schema, by xsdmill and trang.
# Every job runs in a fresh process, `--runs` times (default 3, going round the jobs); the best
# wall time, the best processor time and the smallest peak resident size of those runs are
# shown, then the ratios against the targets. See bench/README.md.
#
#   bench/translators.sh [--runs N] [--build DIR] [--work DIR] [--keep]
#
# --build is the native build folder (default build/native beside this script's repository);
# it must hold xsdmill/cli/xsdmill and bench/dom_bench. --work is where the generated document
# and the schemas go (default a new temporary folder, removed at the end unless --keep).
# The exit status is 0 when every job ran and every target was met, 1 when a target was
# missed, 2 when something needed is missing or a job failed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runs=3
build="$here/../build/native"
work=
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "translators.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$runs" in ''|*[!0-9]*|0) echo "translators.sh: --runs needs a positive count, not '$runs'" >&2; exit 2 ;; esac

xsdmill="$build/xsdmill/cli/xsdmill"
dom_bench="$build/bench/dom_bench"
docbook_dtd=/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd
gnu_time=/usr/bin/time

missing=()
for tool in "$xsdmill" "$dom_bench"; do
  [ -x "$tool" ] || missing+=("$tool (cmake --build --preset native --target xsdmill_cli dom_bench)")
done
command -v trang >/dev/null || missing+=("trang (apt-get install trang)")
command -v inst2xsd >/dev/null || missing+=("inst2xsd (apt-get install xmlbeans)")
[ -x "$gnu_time" ] || missing+=("$gnu_time (apt-get install time)")
[ -r "$docbook_dtd" ] || missing+=("$docbook_dtd (apt-get install docbook-xml)")
if [ ${#missing[@]} -gt 0 ]; then
  printf 'translators.sh: missing %s\n' "${missing[@]}" >&2
  exit 2
fi

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/xsdmill-translators.XXXXXX")
  [ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
else
  mkdir -p "$work"
fi

records="$work/records.xml"
[ -s "$records" ] || "$dom_bench" generate "$records"
cat "$records" "$docbook_dtd" "$(dirname "$docbook_dtd")"/*.mod >/dev/null   # into the page cache

failed=0

least() {   # least A B: the smaller number, B being "" the first time
  awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'
}

# The jobs, each with the file it writes in its fresh folder $out. Runs go round the jobs, so
# that a change of load on a shared machine falls on every job alike rather than on the one
# measured at that moment.
jobs=(infer-xsdmill infer-trang infer-inst2xsd dtd-xsdmill dtd-trang)
declare -A output=([infer-xsdmill]=records.xsd [infer-trang]=records.xsd [infer-inst2xsd]=records0.xsd
  [dtd-xsdmill]=docbook.xsd [dtd-trang]=docbook.xsd)

command_of() {   # command_of NAME OUT: sets argv to the job's command writing into OUT
  local out=$2
  case $1 in
    infer-xsdmill) argv=("$xsdmill" "$records" "$out/records.xsd") ;;
    infer-trang) argv=(trang -I xml -O xsd "$records" "$out/records.xsd") ;;
    infer-inst2xsd) argv=(inst2xsd -outDir "$out" -outPrefix records "$records") ;;
    dtd-xsdmill) argv=("$xsdmill" "$docbook_dtd" "$out/docbook.xsd") ;;
    dtd-trang) argv=(trang -I dtd -O xsd "$docbook_dtd" "$out/docbook.xsd") ;;
  esac
}

declare -A best_wall best_cpu best_peak note

# run_job NAME RUN: runs the job once in a fresh process and a fresh folder, checks that it
# exits 0 and writes its output as a well-formed document, and keeps the best wall time,
# processor time (user and system) and peak resident size so far.
run_job() {
  local name=$1 run=$2
  [ -z "${note[$name]:-}" ] || return 0
  local out="$work/$name.$run"
  rm -rf "$out" && mkdir -p "$out"
  local status=0 started ended argv
  command_of "$name" "$out"
  started=$EPOCHREALTIME
  "$gnu_time" -f '%U %S %M' -o "$out.time" "${argv[@]}" >"$out.log" 2>&1 || status=$?
  ended=$EPOCHREALTIME
  if [ "$status" -ne 0 ] || [ ! -s "$out/${output[$name]}" ]; then
    note[$name]=$(echo "run $run failed (exit $status); the end of its output:"; tail -5 "$out.log")
    return 0
  fi
  if command -v xmllint >/dev/null && ! xmllint --noout "$out/${output[$name]}" 2>"$out.lint"; then
    note[$name]=$(echo "run $run wrote ${output[$name]}, which is not well-formed:"; head -3 "$out.lint")
    return 0
  fi
  local u s k
  read -r u s k < <(tail -1 "$out.time")
  best_wall[$name]=$(least "$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')" "${best_wall[$name]:-}")
  best_cpu[$name]=$(least "$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')" "${best_cpu[$name]:-}")
  best_peak[$name]=$(least "$(awk -v k="$k" 'BEGIN { printf "%.1f", k / 1024 }')" "${best_peak[$name]:-}")
}

row() {   # row LABEL NAME
  local label=$1 name=$2
  if [ -z "${note[$name]:-}" ]; then
    printf '  %-10s %10.3f %10.2f %12.1f\n' "$label" "${best_wall[$name]}" "${best_cpu[$name]}" "${best_peak[$name]}"
  else
    failed=1
    best_wall[$name]= best_peak[$name]=
    printf '  %-10s %10s %10s %12s\n' "$label" failed - -
    printf '%s\n' "${note[$name]}" | sed 's/^/      /'
  fi
}

printf 'translators.sh: runs of each job: %s, round the jobs, best shown; work folder %s\n' "$runs" "$work"
printf 'load average before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
for ((run = 1; run <= runs; ++run)); do
  for name in "${jobs[@]}"; do
    run_job "$name" "$run"
  done
done
printf 'load average after:  %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

printf '%-12s %10s %10s %12s\n' "job" "wall s" "cpu s" "peak MB"
printf 'inference of %s (%.1f MB)\n' "$(basename "$records")" "$(awk -v b="$(stat -c %s "$records")" 'BEGIN { print b / 1048576 }')"
row xsdmill infer-xsdmill
row trang infer-trang
row inst2xsd infer-inst2xsd
printf 'DocBook 4.5 DTD (%s)\n' "$docbook_dtd"
row xsdmill dtd-xsdmill
row trang dtd-trang

missed=0
# ratio LABEL A B LIMIT KIND: prints A / B against "at most" or "at least" LIMIT.
ratio() {
  local label=$1 a=$2 b=$3 limit=$4 kind=$5
  if [ -z "$a" ] || [ -z "$b" ]; then
    printf '  %-40s %8s  %s %s\n' "$label" n/a "$kind" "$limit"
    return
  fi
  local value verdict=
  value=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }')
  if [ -n "$limit" ]; then
    if awk -v v="$value" -v l="$limit" -v k="$kind" 'BEGIN { exit !((k == "at most") ? v <= l : v >= l) }'; then
      verdict=met
    else
      verdict=MISSED
      missed=1
    fi
  fi
  printf '  %-40s %8s  %s\n' "$label" "$value" "${limit:+$kind $limit: $verdict}"
}

echo "ratios"
ratio "inference wall, xsdmill / trang" "${best_wall[infer-xsdmill]}" "${best_wall[infer-trang]}" 0.333 "at most"
ratio "inference peak, xsdmill / trang" "${best_peak[infer-xsdmill]}" "${best_peak[infer-trang]}" 1 "at most"
ratio "inference wall, xsdmill / inst2xsd" "${best_wall[infer-xsdmill]}" "${best_wall[infer-inst2xsd]}" "" ""
ratio "inference peak, xsdmill / inst2xsd" "${best_peak[infer-xsdmill]}" "${best_peak[infer-inst2xsd]}" "" ""
ratio "DocBook wall, trang / xsdmill" "${best_wall[dtd-trang]}" "${best_wall[dtd-xsdmill]}" 5 "at least"
ratio "DocBook peak, xsdmill / trang" "${best_peak[dtd-xsdmill]}" "${best_peak[dtd-trang]}" "" ""

[ "$failed" = 0 ] || exit 2
[ "$missed" = 0 ] || exit 1
exit 0
