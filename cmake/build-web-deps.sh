#!/usr/bin/env bash
# Builds Bullet and SQLite for the browser from Debian's sources into DIR (lib/, include/), with
# emscripten. Needs deb-src lines for Debian's archive and dpkg-dev (scripts/web.sh sets them up).
set -euo pipefail
dir=$1
jobs=${WEB_DEPS_JOBS:-4}
mkdir -p "$dir/src" "$dir/lib" "$dir/include"
cd "$dir/src"

source_dir() { find . -maxdepth 1 -type d -name "$1-*" | sort | head -n 1; }

if [ -z "$(source_dir bullet)" ] || [ -z "$(source_dir sqlite3)" ]; then
    apt-get source bullet sqlite3 >apt-source.log 2>&1 || { cat apt-source.log >&2; exit 1; }
fi
bullet=$(source_dir bullet)
sqlite=$(source_dir sqlite3)

if [ ! -f "$dir/lib/libBulletDynamics.a" ]; then
    emcmake cmake -S "$bullet" -B build-bullet -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_BULLET3=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
        -DCMAKE_INSTALL_PREFIX="$dir" >bullet-configure.log
    cmake --build build-bullet -j "$jobs" >bullet-build.log
    cmake --install build-bullet >bullet-install.log
fi

if [ ! -f "$dir/lib/libsqlite3.a" ]; then
    if [ ! -f "$sqlite/sqlite3.c" ]; then
        (cd "$sqlite" && ./configure >configure.log && make sqlite3.c >make.log)
    fi
    emcc -O2 -c "$sqlite/sqlite3.c" -o sqlite3.o 2>sqlite-build.log
    emar rcs "$dir/lib/libsqlite3.a" sqlite3.o
    cp "$sqlite/sqlite3.h" "$dir/include/"
fi
