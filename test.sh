#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb.
set -euo pipefail
LX_ROOT=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
source "$LX_ROOT/scripts/common.sh"

lx_install_packages
lx_build "$LX_ROOT/build"

export QT_QPA_PLATFORM=xcb
status=0
xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --test-dir "$LX_ROOT/build" --output-on-failure --timeout 600 -j "$(nproc)" || status=$?
exit $status
