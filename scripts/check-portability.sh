#!/usr/bin/env bash
# Compiles the code shared with the browser build (everything but the desktop window and the GL
# renderer), and the page's own, with emscripten's clang and libc++, syntax only: catches library
# features the browser toolchain lacks, quicker than the web build. Needs Debian's emscripten
# package (apt-get install emscripten); not part of CI.
# The browser build needs -fexceptions (missing references are exceptions caught by the engine),
# and libc++ 13 only has the experimental coroutines, whose deprecation warning is turned off.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v em++ >/dev/null; then
    echo "em++ not found: apt-get install --no-install-recommends emscripten" >&2
    exit 2
fi
includes=$(mktemp -d)
trap 'rm -rf "$includes"' EXIT
for dir in glm nlohmann rapidjson bullet stb; do ln -s "/usr/include/$dir" "$includes/$dir"; done
ln -s /usr/include/sqlite3.h "$includes/sqlite3.h"
export INCLUDES="$includes"

ls engine/core/*.cpp engine/scene/*.cpp engine/store/*.cpp engine/physics/*.cpp engine/vehicle/*.cpp engine/input/*.cpp \
   engine/ui/*.cpp engine/audio/*.cpp engine/anim/*.cpp engine/visual/*.cpp engine/EngineTypes.cpp \
   game/*.cpp game/*/*.cpp app/scenario/*.cpp app/GameSetup.cpp app/window/InputFeed.cpp app/window/FocusPause.cpp \
   app/web/*.cpp 2>/dev/null |
xargs -P "$(nproc)" -I{} sh -c 'em++ -std=c++20 -fsyntax-only -fexceptions -Wall -Wextra -Werror \
    -Wno-deprecated-experimental-coroutine -I. -isystem "$INCLUDES" -isystem "$INCLUDES/bullet" \
    -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -DGAME_SOURCE_DIR="\".\"" {} || { echo "not portable: {}" >&2; exit 255; }'
echo "every shared source compiles with emscripten's clang and libc++"
