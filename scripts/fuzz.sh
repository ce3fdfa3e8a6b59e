#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one.
#   scripts/fuzz.sh            the short run CTest does (GAME_FUZZ_SECONDS, 5 s each)
#   scripts/fuzz.sh 600        ten minutes each: the long run before a release
# New inputs go to build/fuzz/tests/fuzz/found/<target>; a crash leaves crash-* files in the
# current folder, to be run again with build/fuzz/tests/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

seconds="${1:-5}"
cmake --preset fuzz -DGAME_FUZZ_SECONDS="$seconds"
cmake --build --preset fuzz -j4
ctest --preset fuzz
