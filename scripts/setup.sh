#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing Tarnwick need, from a bare
# Debian 12 root up (scripts/check-bare-machine.sh tries that). Safe to run again: it installs
# only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev
  # the font chooser's tests need DejaVu's bold and oblique faces, which -extra brings
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth x11-apps
  poppler-utils time
  # .ci/run's format check lists the sources with git
  clang-format git
  # Qt's keyboard support, which configure looks for (else "Could NOT find XKB")
  libxkbcommon-dev
  # installing and packaging (scripts/check-install.sh): desktop entry, man pages, the .deb
  desktop-file-utils appstream man-db lintian dpkg-dev file binutils
  # the README's screenshot (scripts/make-screenshot.sh)
  python3
  # saved scans: the JSON reader, compressed files, and the peers the tests compare against
  rapidjson-dev zlib1g-dev
  libzstd-dev
  ncdu gdu
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: installing packages needs root and there is no sudo: run it as root (su -c 'bash scripts/setup.sh'), or install: ${missing[*]}" >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
