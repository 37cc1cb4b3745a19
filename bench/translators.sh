#!/usr/bin/env bash
# The translators against their peers, side by side in one run and on the same files:
#   - schema inference from a generated 40 MB document of many records (dom_bench's), by
#     xsdmill, trang and XMLBeans' inst2xsd;
#   - the DocBook 4.5 DTD to XML Schema, by xsdmill and trang.
# Every job runs in a fresh process, `--runs` times (default 3); the best wall time, the best
# processor time and the smallest peak resident size of those runs are shown, then the ratios
# against the targets. See bench/README.md.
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

# measure LABEL NAME OUTPUT -- COMMAND...: runs COMMAND $runs times, each in a fresh empty
# folder $work/NAME.<run> (the command sees it as $out), checks that it exits 0 and writes
# OUTPUT (relative to that folder) as a well-formed document, and prints a row of the best
# wall time, processor time and peak resident size of the runs. Leaves wall and peak set to
# the figures, or to "" when a run failed.
measure() {
  local label=$1 name=$2 output=$3
  shift 4
  wall= peak=
  local cpu= note= run
  for ((run = 1; run <= runs; ++run)); do
    local out="$work/$name.$run"
    rm -rf "$out" && mkdir -p "$out"
    local command=("${@//\$out/$out}")
    local status=0
    local started=$EPOCHREALTIME
    "$gnu_time" -f '%U %S %M' -o "$out.time" "${command[@]}" >"$out.log" 2>&1 || status=$?
    local ended=$EPOCHREALTIME
    if [ "$status" -ne 0 ] || [ ! -s "$out/$output" ]; then
      note=$(echo "run $run failed (exit $status); the end of its output:"; tail -5 "$out.log")
      break
    fi
    if command -v xmllint >/dev/null && ! xmllint --noout "$out/$output" 2>"$out.lint"; then
      note=$(echo "run $run wrote $output, which is not well-formed:"; head -3 "$out.lint")
      break
    fi
    local u s k
    read -r u s k < <(tail -1 "$out.time")
    wall=$(least "$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')" "$wall")
    cpu=$(least "$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')" "$cpu")
    peak=$(least "$(awk -v k="$k" 'BEGIN { printf "%.1f", k / 1024 }')" "$peak")
  done
  if [ -z "$note" ]; then
    printf '  %-10s %10.3f %10.2f %12.1f\n' "$label" "$wall" "$cpu" "$peak"
  else
    wall= peak=
    failed=1
    printf '  %-10s %10s %10s %12s\n' "$label" failed - -
    printf '%s\n' "$note" | sed 's/^/      /'
  fi
}

printf 'translators.sh: %s runs of each job, best shown; work folder %s\n' "$runs" "$work"
printf '%-12s %10s %10s %12s\n' "job" "wall s" "cpu s" "peak MB"
printf 'inference of %s (%.1f MB)\n' "$(basename "$records")" "$(awk -v b="$(stat -c %s "$records")" 'BEGIN { print b / 1048576 }')"

measure xsdmill infer-xsdmill records.xsd -- "$xsdmill" "$records" '$out/records.xsd'
infer_xsdmill=("$wall" "$peak")
measure trang infer-trang records.xsd -- trang -I xml -O xsd "$records" '$out/records.xsd'
infer_trang=("$wall" "$peak")
measure inst2xsd infer-inst2xsd records0.xsd -- inst2xsd -outDir '$out' -outPrefix records "$records"
infer_inst2xsd=("$wall" "$peak")

printf 'DocBook 4.5 DTD (%s)\n' "$docbook_dtd"
measure xsdmill dtd-xsdmill docbook.xsd -- "$xsdmill" "$docbook_dtd" '$out/docbook.xsd'
dtd_xsdmill=("$wall" "$peak")
measure trang dtd-trang docbook.xsd -- trang -I dtd -O xsd "$docbook_dtd" '$out/docbook.xsd'
dtd_trang=("$wall" "$peak")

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
ratio "inference wall, xsdmill / trang" "${infer_xsdmill[0]}" "${infer_trang[0]}" 0.333 "at most"
ratio "inference peak, xsdmill / trang" "${infer_xsdmill[1]}" "${infer_trang[1]}" 1 "at most"
ratio "inference wall, xsdmill / inst2xsd" "${infer_xsdmill[0]}" "${infer_inst2xsd[0]}" "" ""
ratio "inference peak, xsdmill / inst2xsd" "${infer_xsdmill[1]}" "${infer_inst2xsd[1]}" "" ""
ratio "DocBook wall, trang / xsdmill" "${dtd_trang[0]}" "${dtd_xsdmill[0]}" 5 "at least"
ratio "DocBook peak, xsdmill / trang" "${dtd_xsdmill[1]}" "${dtd_trang[1]}" "" ""

[ "$failed" = 0 ] || exit 2
[ "$missed" = 0 ] || exit 1
exit 0
