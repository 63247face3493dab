#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on its sample folder.
set -euo pipefail
LX_ROOT=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
source "$LX_ROOT/scripts/common.sh"

lx_install_packages
lx_build "$LX_ROOT/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the viewer needs a graphical session (DISPLAY or WAYLAND_DISPLAY)." >&2
    echo "The build is ready in build/bin; ./test.sh runs the tests without a display." >&2
    exit 1
fi

cd "$LX_ROOT/build/bin/ViewerData"
exec "$LX_ROOT/build/bin/lxviewer" "$@"
