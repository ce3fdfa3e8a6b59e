#!/usr/bin/env bash
# The web build's tests: builds the page (scripts/web.sh --build), runs every scenario of
# tests/scenarios with the scenario runner built for node (and compares its log with the desktop
# build's when one is there), then the page's tests in headless Chromium (tests/web).
# Installs Debian's chromium and the tests' npm packages when they are missing.
# Results and pictures: build/web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/web.sh --build
out=$PWD/build/web-test
mkdir -p "$out"

# A failed step is reported and the later steps still run; the script fails at the end.
failed=0
echo "== scenarios on node"
if ! node --no-experimental-fetch build/web/bin/game.js --scenario tests/scenarios/*.scn >"$out/scenarios-node.log" 2>&1; then
    grep '^FAIL' "$out/scenarios-node.log" | head -n 30
    echo "scenarios failed on node (log: $out/scenarios-node.log)" >&2
    failed=1
fi
tail -n 1 "$out/scenarios-node.log"

# The desktop build the results and the main menu's picture are compared with, if there is one.
desktop=${GAME_DESKTOP:-}
for candidate in build/release/bin/game build/debug/bin/game; do
    if [ -z "$desktop" ] && [ -x "$candidate" ]; then desktop=$candidate; fi
done
if [ -n "$desktop" ]; then
    "$desktop" --scenario tests/scenarios/*.scn >"$out/scenarios-desktop.log" 2>&1 || true
    if ! diff -u "$out/scenarios-desktop.log" "$out/scenarios-node.log" >"$out/scenarios.diff"; then
        echo "the node build's scenario log differs from $desktop's: $out/scenarios.diff" >&2
        failed=1
    else
        echo "same log as $desktop"
    fi
    # A new player's main menu, as the page's first start shows it.
    rm -rf "$out/desktop-data"
    if "$desktop" --frames 300 --screenshot "$out/desktop-main-menu.png" --data-dir "$out/desktop-data" >/dev/null 2>&1; then
        export WEB_DESKTOP_MENU=$out/desktop-main-menu.png
    fi
else
    echo "no desktop build to compare with (build one with the debug or release preset, or set GAME_DESKTOP)"
fi

echo "== the page in headless Chromium"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v chromium >/dev/null && [ -z "${CHROMIUM:-}" ]; then
    $SUDO apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends chromium
fi
if ! command -v npm >/dev/null; then
    $SUDO apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends npm
fi
if [ ! -d tests/web/node_modules/playwright-core ] || [ ! -d tests/web/node_modules/pngjs ]; then
    (cd tests/web && npm ci --no-audit --no-fund) ||
        { echo "the browser tests' npm packages cannot be installed (is the npm registry reachable?)" >&2; exit 1; }
fi
export WEB_TEST_ARTIFACTS=$out
cd tests/web
node --test page.test.js || failed=1
exit "$failed"
