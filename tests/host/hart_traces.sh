#!/usr/bin/env bash
# The HART traffic of the program's main runs, byte for byte as kept in
# tests/host/hart_traces/: an upload that saves its set, a download of that
# set, every function's page opened (the monitor shown, "Debug" 1), and the
# monitor's protocol of an upload and of a download, which also shows how
# each value was coded and decoded. A run that ends with another status, or
# whose traffic differs, fails with the difference.
# Usage: hart_traces.sh VD4625_PROGRAM [--record]
#   --record writes the traces anew in place of comparing them.
set -u
program=$(realpath "$1")
record=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/hart_traces

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VD4625_REGISTRY="$work/registry.reg"
unset VD4625_INSTALL
printf '[HKEY_LOCAL_MACHINE\\Software\\VELDAR AG\\DTM4625_FDT12]\n"Debug"=dword:00000001\n' \
  >"$VD4625_REGISTRY"
cd "$work" || exit 1
profile=$here/../../data/profiles/default.xml

failed=0
# run NAME KEEP ARGS...: runs the program; KEEP is "trace" (the HART lines
# of standard error) or "protocol" (those and standard output as well).
run() {
  local name=$1 keep=$2
  shift 2
  local status=0
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: vd4625 $* ended with status $status:"
    cat "$work/$name.err"
    failed=1
    return
  fi
  grep '^HART ' "$work/$name.err" >"$work/$name.trace"
  local files=("$name.trace")
  [ "$keep" = protocol ] && files+=("$name.out")
  local file
  for file in "${files[@]}"; do
    if [ "$record" = --record ]; then
      mkdir -p "$expected"
      cp "$work/$file" "$expected/$file"
    elif ! diff -u "$expected/$file" "$work/$file" >"$work/diff"; then
      echo "$file differs from the kept one:"
      head -n 40 "$work/diff"
      failed=1
    fi
  done
}

run upload trace upload --trace --save "$work/set.xml"
run download trace download --load "$work/set.xml" --trace
for function in $(seq 1 14); do
  run "page$function" trace page "$function" --trace
done
run monitor_upload protocol page 11 --trace --do upload
run monitor_download protocol page 11 --trace --device-profile "$profile" --load "$work/set.xml" \
  --do download
exit "$failed"
