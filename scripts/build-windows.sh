#!/usr/bin/env bash
# Cross-builds the host for 64-bit Windows on Debian with mingw-w64: the program
# (mavelo-civora.exe), the LAN benchmark server and every C++ test as .exe files.
#   scripts/build-windows.sh          set up, build the libraries it needs, then the host
#   scripts/build-windows.sh --test   the same, then every C++ test under wine
# The build goes to $WINDOWS_BUILD_DIR (default build-windows); the libraries Debian does
# not ship for mingw (GoogleTest, Brotli) are built once from Debian's sources into
# $WINDOWS_BUILD_DIR/deps.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${MAVELO_SKIP_SETUP:-}" != 1 ]; then scripts/setup.sh windows; fi
. scripts/env.sh

BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
DEPS=$BUILD_DIR/deps
TOOLCHAIN=$PWD/cmake/mingw-w64-x86_64.cmake
JOBS=$(nproc)
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wine}

run_tests=0
if [ "${1:-}" = "--test" ]; then run_tests=1; fi

# ---- libraries Debian has no mingw build of ----
deps_stamp=$DEPS/.built-1
if [ ! -f "$deps_stamp" ]; then
  echo "windows: building GoogleTest and Brotli for mingw-w64"
  rm -rf "$DEPS" "$BUILD_DIR/deps-src"
  mkdir -p "$DEPS/include" "$DEPS/lib/pkgconfig" "$BUILD_DIR/deps-src"

  cmake -S /usr/src/googletest -B "$BUILD_DIR/deps-src/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$BUILD_DIR/deps-src/googletest" -j "$JOBS" >/dev/null
  cmake --install "$BUILD_DIR/deps-src/googletest" >/dev/null

  # Brotli from Debian's source package, fetched through a private sources list that
  # leaves the system's apt configuration alone.
  apt_dir=$BUILD_DIR/deps-src/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -q >/dev/null
  (cd "$BUILD_DIR/deps-src" && apt-get "${apt_opts[@]}" source -q --download-only brotli >/dev/null &&
    dpkg-source -x --no-copy brotli_*.dsc brotli >/dev/null)
  brotli_src=$BUILD_DIR/deps-src/brotli/c
  for part in common dec enc; do
    objs=()
    for c in "$brotli_src/$part"/*.c; do
      o=$BUILD_DIR/deps-src/brotli-$part-$(basename "$c" .c).o
      x86_64-w64-mingw32-gcc-posix -O2 -I"$brotli_src/include" -c "$c" -o "$o"
      objs+=("$o")
    done
    x86_64-w64-mingw32-ar rcs "$DEPS/lib/libbrotli$part.a" "${objs[@]}"
  done
  cp -r "$brotli_src/include/brotli" "$DEPS/include/"
  for part in dec enc; do
    cat >"$DEPS/lib/pkgconfig/libbrotli$part.pc" <<EOF
prefix=$DEPS
Name: libbrotli$part
Description: Brotli $part library (static, mingw-w64)
Version: 1.0.9
Libs: -L\${prefix}/lib -lbrotli$part -lbrotlicommon
Cflags: -I\${prefix}/include
EOF
  done

  # The header-only JSON library, where the cross build's search path finds it.
  cp -r /usr/include/nlohmann "$DEPS/include/"
  mkdir -p "$DEPS/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$DEPS/share/cmake/"
  touch "$deps_stamp"
fi

# ---- the UI, embedded in the host: built once for both platforms ----
if [ ! -f dist/index.html ] || [ "${MAVELO_UI_BUILT:-}" != 1 ]; then npm run --silent build; fi

# The tool that embeds the UI runs here, so it is built for this machine.
mkdir -p "$BUILD_DIR/host-tools"
embed_tool=$BUILD_DIR/host-tools/embed_assets
if [ ! -x "$embed_tool" ] || [ tools/embed_assets.cpp -nt "$embed_tool" ]; then
  g++ -std=c++20 -O2 tools/embed_assets.cpp $(pkg-config --cflags --libs libbrotlienc zlib) -o "$embed_tool"
fi

# The HTTPS side of the update tests' server: a Linux program the tests start through wine.
tunnel_tool=$BUILD_DIR/host-tools/tls_tunnel
if [ ! -x "$tunnel_tool" ] || [ tests/support/tls_tunnel.cpp -nt "$tunnel_tool" ] ||
  [ tests/support/test_certificates.h -nt "$tunnel_tool" ]; then
  g++ -std=c++20 -O2 -pthread tests/support/tls_tunnel.cpp -lssl -lcrypto -o "$tunnel_tool"
fi

export PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMAVELO_WINDOWS_DEPS="$DEPS" \
  -DMAVELO_EMBED_ASSETS="$embed_tool" -DMAVELO_TLS_TUNNEL="$tunnel_tool" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVELO_BUILD_UI=OFF -DMAVELO_BUILD_HOST=OFF \
  -DMAVELO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

if [ $run_tests = 1 ]; then
  # Wine's helper processes hold ctest's output pipes for seconds after each test unless
  # the wine server and the prefix are up before the first one.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true; fi
  wineserver -p 2>/dev/null || true  # already running after wineboot: that is fine
  wine cmd /c exit >/dev/null 2>&1 || true
  status=0
  # One test at a time: several server tests at once under one wine server have been seen
  # to lose an answer, which no run on Linux or alone under wine does.
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j 1 || status=$?
  wineserver -k || true
  exit $status
fi
