#!/usr/bin/env bash
# The peer workload on both engines in one run: N scripted objects turning every frame and B
# boxes falling on a floor, FRAMES frames after a warm-up. Installs the peer's headless Godot 3
# (Debian's godot3-server) if it is missing, builds our side with the release preset.
# Usage: bench/peer.sh [N B FRAMES]; the last line is "ours/peer N B = RATIO".
set -euo pipefail
n="${1:-10000}"
b="${2:-60}"
frames="${3:-600}"
root="$(cd "$(dirname "$0")/.." && pwd)"
peer="$root/../shared/peers/godot"
if ! command -v godot3-server >/dev/null; then
    apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends godot3-server >/dev/null
fi
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j4 --target frame_bench >/dev/null
peer_line="$(bash "$peer/run.sh" "$n" "$b" "$frames" | grep '^peer frame')"
ours_line="$(build/release/bin/frame_bench peer "$n" "$b" "$frames" | grep '^ours frame')"
echo "$peer_line"
echo "$ours_line"
peer_us="$(echo "$peer_line" | awk '{print $3}')"
ours_us="$(echo "$ours_line" | awk '{print $3}')"
awk -v n="$n" -v b="$b" -v o="$ours_us" -v p="$peer_us" 'BEGIN { printf "ours/peer %d %d = %.3f\n", n, b, o / p }'
