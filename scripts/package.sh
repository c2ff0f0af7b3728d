#!/usr/bin/env bash
# Builds the Debian package: build-package/package/brisca_<version>_<arch>.deb.
# Installs what it needs, builds optimised with Debian's hardening flags
# (without the tests) and packs with CPack; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh dpkg-dev >&2
# Debian's own compiler and linker flags (fortified functions, read-only
# relocations); CMake does not read CPPFLAGS, so they join CXXFLAGS.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISCA_BUILD_TESTS=OFF \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"} >&2
cmake --build build-package >&2
rm -f build-package/package/brisca_*.deb
(cd build-package && cpack -G DEB >&2)
ls build-package/package/brisca_*.deb
