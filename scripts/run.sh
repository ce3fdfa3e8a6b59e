#!/usr/bin/env bash
# Builds the release configuration and starts the game (extra arguments go to the game).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/bin/game "$@"
