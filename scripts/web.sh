#!/usr/bin/env bash
# Builds the game's web page into build/web and serves it on a local port.
#   scripts/web.sh                  build, then serve on http://127.0.0.1:8080/
#   scripts/web.sh --port 9000 --host 0.0.0.0   serve where a phone on the same network reaches it
#   scripts/web.sh --build          build only
# Installs what it needs first: Debian's emscripten, and Debian's sources of Bullet and SQLite
# (built once into build/web-deps).
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8080
host=127.0.0.1
while [ $# -gt 0 ]; do
    case "$1" in
        --build) serve=0 ;;
        --port) port=${2:?--port needs a number}; shift ;;
        --host) host=${2:?--host needs an address}; shift ;;
        *) echo "usage: scripts/web.sh [--build] [--port N] [--host ADDRESS]" >&2; exit 2 ;;
    esac
    shift
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_install() {
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends "$@"
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

needed=()
for p in emscripten nodejs dpkg-dev fonts-dejavu-core libglm-dev nlohmann-json3-dev rapidjson-dev libstb-dev cmake make; do
    installed "$p" || needed+=("$p")
done
if [ ${#needed[@]} -gt 0 ]; then
    echo "Installing: ${needed[*]}"
    $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
    apt_install "${needed[@]}"
fi

# Bullet and SQLite for the browser come from Debian's own sources.
deps=build/web-deps
if [ ! -f "$deps/lib/libsqlite3.a" ] || [ ! -f "$deps/lib/libBulletDynamics.a" ]; then
    if ! ls "$deps"/src/bullet-*/ "$deps"/src/sqlite3-*/ >/dev/null 2>&1 &&
       ! grep -rqsE "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
        echo "Adding Debian's source packages to apt"
        $SUDO tee /etc/apt/sources.list.d/debian-sources.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
        $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
    fi
fi

export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "${WEB_JOBS:-4}"
echo "the page: build/web/index.html ($(du -ch build/web/stripe-rush.{wasm,data,js} | tail -n 1 | cut -f 1) with the game and its files)"

if [ "$serve" -eq 1 ]; then
    exec node app/web/serve.js build/web "$port" "$host"
fi
