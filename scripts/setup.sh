#!/usr/bin/env bash
# Installs the Debian packages of a set, when any is missing:
#   scripts/setup.sh run    what building and running vd4625 needs: the
#                           compiler and CMake, libxml2 and libxslt, CLI11 for
#                           its command line, nlohmann-json for its live frame
#   scripts/setup.sh test   that and what the tests, the benchmarks and the
#                           fuzzing need (the default)
# The tests add GoogleTest, Google Benchmark, the HTTP library and
# pkg-config that find it, clang with its runtime for the fuzz targets,
# chromium and python3, which render and read the page checks' screenshots,
# and chromium-driver, which drives the live frame's check in the browser.
set -euo pipefail
set_name=${1:-test}
run_packages=(cmake g++ make libxml2-dev libxslt1-dev libcli11-dev nlohmann-json3-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev pkg-config
               clang libclang-rt-dev chromium chromium-driver python3)
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [run|test]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
