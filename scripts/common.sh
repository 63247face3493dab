# Shared by run.sh and test.sh: installs the Debian 12 packages the build
# needs when they are missing, then configures and builds incrementally.

LX_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    xvfb xauth fonts-dejavu-core locales
    libbenchmark-dev clang libclang-rt-14-dev
    libxcb1-dev libxcb-res0-dev
)

lx_missing_packages() {
    local missing=()
    for p in "${LX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

lx_install_packages() {
    local missing
    missing=$(lx_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: $missing" >&2
        echo "Run this script as root once (or install them with apt-get) and try again." >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || { echo "apt-get update failed" >&2; exit 1; }
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing || { echo "apt-get install failed" >&2; exit 1; }
}

lx_build() {
    local dir=$1; shift
    cmake -S "$LX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null \
        || { echo "cmake configure failed ($dir)" >&2; exit 1; }
    cmake --build "$dir" --parallel "$(nproc)" || { echo "build failed ($dir)" >&2; exit 1; }
}
