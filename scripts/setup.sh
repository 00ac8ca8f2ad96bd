#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run more than once.
# --reference also installs the reference browser that bench/portal_pages
# compares the portal engine's drawing with (never needed to build or test).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev llvm lld libc6-dbg
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  libcurl4-openssl-dev curl libssl-dev openssl
  libfreetype-dev libfontconfig-dev fonts-liberation
  libjpeg62-turbo-dev libgif-dev
  libsdl2-dev libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libxcb-render0-dev libxtst-dev libxfixes-dev
  libegl-dev libgl-dev libgles-dev libopengl-dev libglx-dev libgl1-mesa-dev
  libgl1-mesa-dri libegl-mesa0 libgbm-dev
  xvfb xauth xdotool x11-apps x11-utils openbox desktop-file-utils shared-mime-info libglib2.0-bin
  povray
  libcpp-httplib-dev
  libwebkit2gtk-4.1-dev
  python3
)
if [ "${1:-}" = "--reference" ]; then
  packages+=(chromium fonts-dejavu-core python3-pil)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
