#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb;
# then runs the core tests again built with AddressSanitizer and UBSan, and
# every fuzz target over its committed corpus. Exits non-zero when anything
# fails in any of the three builds.
set -euo pipefail
LX_ROOT=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
source "$LX_ROOT/scripts/common.sh"

lx_install_packages
lx_build "$LX_ROOT/build"
lx_build "$LX_ROOT/build-asan" -DLX_CORE_ONLY=ON -DLX_SANITIZE=ON
lx_build "$LX_ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DLX_FUZZ=ON

export QT_QPA_PLATFORM=xcb
status=0
# xvfb-run keeps its authority file in the temporary folder, whose path it
# cannot quote: it gets the system's, the tests the caller's.
env -u TMPDIR xvfb-run -a -s "-screen 0 1600x1200x24" env ${TMPDIR+"TMPDIR=$TMPDIR"} \
    ctest --test-dir "$LX_ROOT/build" --output-on-failure --timeout 600 -j "$(nproc)" || status=$?
echo "== Core tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$LX_ROOT/build-asan" --output-on-failure --timeout 600 -j "$(nproc)" || status=$?
echo "== Fuzz targets over their committed corpora"
ctest --test-dir "$LX_ROOT/build-fuzz" --output-on-failure --timeout 600 -j "$(nproc)" || status=$?
exit $status
