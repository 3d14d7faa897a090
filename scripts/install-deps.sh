#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Safe to run again; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  g++ make cmake ninja-build ccache pkg-config locales
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libssl-dev
  libbullet-dev librecast-dev
  # The shared servers: ENet, MessagePack, libsodium and the PostgreSQL client library.
  libenet-dev libmsgpack-cxx-dev libsodium-dev libpq-dev
  # The desktop window: SDL2 with its text and sound companions, GL entry points, the
  # font it draws text with, PNG decoding and OBJ meshes.
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev fonts-dejavu-core
  libstb-dev libtinyobjloader-dev
  # The window tests: a virtual display and Mesa's software OpenGL.
  xvfb xauth libgl1-mesa-dri
)
# `make fuzz` builds the fuzz targets with clang's libFuzzer (FUZZ=1 asks for it).
if [ "${FUZZ:-0}" = "1" ]; then PACKAGES+=(clang); fi
# The server tests run a throwaway PostgreSQL from its binaries (`make test` and CI ask with
# POSTGRES=1). Only then: installing the server package also starts a system cluster, which
# `make run` has no business doing on a player's machine.
if [ "${POSTGRES:-0}" = "1" ]; then PACKAGES+=(postgresql); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-text tests run under a locale with ',' decimals; make it available once.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /usr/share/i18n/locales/de_DE ]; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "install-deps: could not generate de_DE.UTF-8 (tests build it themselves)"
  fi
fi
