#!/usr/bin/env bash
# Developer entry point.
#   tools/dev.sh run   install dependencies, build, start the client
#   tools/dev.sh test  install dependencies, build, run every test (plus the
#                      sanitizer build when PALVENT_SANITIZE_RUN=1 or CI=true,
#                      and a short libFuzzer run of every fuzz target when
#                      PALVENT_FUZZ_RUN=1 or CI=true)
# With CI=true the changed files' layout is checked first (tools/format_check.sh),
# warnings are errors, and a passing run moves the tag ci-landed to HEAD so the
# next run checks the layout of everything changed since.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake pkg-config ca-certificates
  libwxgtk3.2-dev libcairo2-dev libprotobuf-dev protobuf-compiler libssl-dev openssl
  portaudio19-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev googletest
  xvfb xauth x11-apps x11-utils xdotool xclip fonts-dejavu-core
  tidy libxml2-utils sox vorbis-tools ncurses-bin imagemagick
  pulseaudio pulseaudio-utils libasound2-plugins
  clang libclang-rt-14-dev clang-format ccache
  nginx gzip python3
  dpkg-dev desktop-file-utils appstream man-db groff-base file
  libgtk-3-dev at-spi2-core python3-pyatspi dbus-daemon libglib2.0-bin
  speech-dispatcher libspeechd-dev orca
)

install_deps() {
  if [ "$(id -u)" != 0 ]; then
    echo "dev.sh: not root, skipping package installation" >&2
    return 0
  fi
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# A compiler cache, when installed, makes the second and later builds of a
# clone (and of other clones on this machine) mostly cache hits; paths are
# taken relative to the clone so another folder hits the same entries.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

build() {  # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" ${launcher[@]+"${launcher[@]}"} "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

gui_tests() {  # gui_tests DIR FIRST_DISPLAY [ctest args...]: on a virtual display of its own
  local dir=$1 display=$2; shift 2
  # -a takes the first free display from a random start, which keeps
  # parallel runs on one machine from racing for the same one; -noreset
  # keeps the server from resetting (and refusing connections) whenever its
  # last client leaves.
  (cd "$dir" && xvfb-run -a -n "$display" -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -L gui "$@")
}

run_tests() {  # run_tests DIR
  local dir=$1
  # Headless tests straight; GUI tests (label gui) on virtual displays.
  (cd "$dir" && ctest --output-on-failure -j"$jobs" -LE gui)
  if ! (cd "$dir" && ctest -N -L gui | grep -q "Total Tests: [1-9]"); then
    return 0
  fi
  if [ "$jobs" -lt 2 ]; then
    gui_tests "$dir" $((100 + RANDOM % 800))
    return
  fi
  # Two halves side by side, each on its own display: a test drives the
  # window with synthetic keys and the pointer, which two clients on one
  # display would take from each other. Most of a GUI test is waiting for
  # the window or the server, so the halves barely slow each other.
  local logs ok=0
  logs=$(mktemp -d)
  gui_tests "$dir" $((100 + RANDOM % 400)) -I 1,,2 >"$logs/1" 2>&1 &
  local first=$!
  gui_tests "$dir" $((500 + RANDOM % 400)) -I 2,,2 >"$logs/2" 2>&1 || ok=1
  wait "$first" || ok=1
  cat "$logs/1" "$logs/2"
  rm -rf "$logs"
  return "$ok"
}

case "${1:-}" in
  run)
    install_deps
    build "$top/build"
    shift
    exec "$top/tools/play.sh" "$@"
    ;;
  test)
    install_deps
    werror=(-DPALVENT_WERROR=OFF)
    if [ "${CI:-}" = true ]; then
      "$top/tools/format_check.sh"
      werror=(-DPALVENT_WERROR=ON)
    fi
    build "$top/build" ${werror[@]+"${werror[@]}"}
    run_tests "$top/build"
    if [ "${CI:-}" = true ] || [ "${PALVENT_SANITIZE_RUN:-}" = 1 ]; then
      build "$top/build-asan" -DPALVENT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug ${werror[@]+"${werror[@]}"}
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$top/build-asan"
    fi
    if [ "${CI:-}" = true ] || [ "${PALVENT_FUZZ_RUN:-}" = 1 ]; then
      # The fuzz preset: clang, libFuzzer, only the fuzz targets (build-fuzz/).
      cmake --preset fuzz >/dev/null
      cmake --build --preset fuzz -j"$jobs"
      ctest --preset fuzz -j"$jobs"
    fi
    if [ "${CI:-}" = true ]; then
      git -C "$top" tag -f ci-landed HEAD >/dev/null 2>&1 || true
    fi
    ;;
  *)
    echo "usage: tools/dev.sh run|test" >&2
    exit 2
    ;;
esac
