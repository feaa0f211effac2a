#!/bin/sh
# Builds the Debian package into ./build-deb: taskmere_<version>_<arch>.deb,
# with the program in /usr/lib/taskmere and its dependencies worked out by
# dpkg-shlibdeps. Compiled with all of Debian's own hardening flags.
# Prints the path of the package as its last line.
set -eu
cd "$(dirname "$0")/.."
for tool in cmake ninja dpkg-buildflags dpkg-shlibdeps gzip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "package: $tool is missing; run ./scripts/setup.sh" >&2
        exit 2
    fi
done
build=build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DBUILD_TESTING=OFF >/dev/null
# Only what the package holds: tests and benchmarks are not built here.
cmake --build "$build" --target taskmere taskmere-docs
rm -f "$build"/taskmere_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/taskmere_*.deb
