#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and those named as arguments,
# when they are missing.
set -euo pipefail
packages=(cmake ninja-build g++ python3 pkg-config libpugixml-dev nlohmann-json3-dev libre2-dev
          libgtest-dev libbenchmark-dev locales "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
