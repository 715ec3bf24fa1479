#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the application (run) or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
run | test) ;;
*)
    echo "usage: ./dev.sh run | test" >&2
    exit 64
    ;;
esac

# libgl-dev: Qt's CMake files look for the OpenGL headers; fonts-dejavu-extra holds DejaVu Sans
# Condensed, the printed pages' face. The sound converter decodes and encodes with FFmpeg's
# libraries and levels with libebur128; Qt Multimedia plays. libudev describes the block devices
# and libblkid the file systems on them. qt6-translations-l10n holds Qt's own texts in the
# user's language (the file dialog's buttons).
packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-dejavu-extra qt6-multimedia-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
    libebur128-dev libudev-dev libblkid-dev qt6-translations-l10n)
# The test cards are FAT images that mkfs.fat makes and fusefat mounts; libfuse3-dev builds the
# stand-in volume that stops answering; sox, twolame, ffmpeg and espeak-ng make the sound files
# the tests use; mtools labels, fills (kr471ctl image) and reads FAT images without mounting them; cups with cups-pdf is a real printer that writes PDF, read back with
# poppler-utils; dbus gives the private bus of the stand-in disk service; lintian, appstream,
# desktop-file-utils and man-db check the package (shared-mime-info and gio its MIME type), librsvg2-bin
# and imagemagick render and compare its icons; xvfb and openbox give the windows a screen and a
# window manager for trying them by hand and for the start-up benchmark; strace watches the syncs
# the card write and the PDF promise.
if [ "$mode" = test ]; then
    packages+=(dosfstools mtools fusefat fuse3 libfuse3-dev sox twolame ffmpeg espeak-ng
        cups printer-driver-cups-pdf poppler-utils dbus
        lintian appstream desktop-file-utils shared-mime-info libglib2.0-bin man-db librsvg2-bin
        imagemagick clang libclang-rt-14-dev xvfb openbox strace)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

if [ "$mode" = run ]; then
    exec ./build/src/kr471
fi

ctest --test-dir build --output-on-failure -j "$jobs"

# The data layer once more under AddressSanitizer and UndefinedBehaviorSanitizer, with clang.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKR471_SANITIZE=ON -DKR471_FUZZ=OFF >/dev/null
data_tests=$(cd tests/data && ls tst_*.cpp 2>/dev/null | sed 's/^tst_/data_/; s/\.cpp$//' | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build build-asan -j "$jobs" --target $data_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -L data --output-on-failure -j "$jobs"

# A short run of each fuzzer, built optimised (with the same sanitizers) in a folder of its own:
# a Debug build runs about a quarter as many inputs a second. ASan's quarantine of freed memory is
# off, so that a long run's memory stays flat. For a long run by hand:
#   ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 ./build-fuzz/fuzz/NAME -max_total_time=600 \
#       build-fuzz/corpus/NAME fuzz/seeds/NAME
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKR471_SANITIZE=ON -DKR471_FUZZ=ON -DKR471_TESTS=OFF >/dev/null
fuzzers=$(cd fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//' | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target $fuzzers
for f in $fuzzers; do
    mkdir -p build-fuzz/corpus/"$f"
    ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ./build-fuzz/fuzz/"$f" -max_total_time=30 -timeout=10 \
        build-fuzz/corpus/"$f" fuzz/seeds/"$f"
done
# The Debian package made from the build above, checked, installed and removed again.
scripts/check-package build
echo "All tests passed."
