#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine; skips what is
# already there and uses sudo when not run as root. Packages named as arguments
# are installed as well (the package scripts name their Debian tools); with the
# single argument "fuzz" it installs what the fuzz targets need instead
# (scripts/fuzz.sh).
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libx11-dev libqt6printsupport6 qt6-translations-l10n fonts-noto-cjk xdg-utils
          chromium poppler-utils tidy clang-format-14)
if [ "${1:-}" = fuzz ]; then
  # clang with libFuzzer and the sanitizer runtimes.
  packages=(clang-14 libclang-rt-14-dev cmake ninja-build)
else
  packages+=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
