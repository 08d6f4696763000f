#!/usr/bin/env bash
# Regenerates the seed corpus of the image decoder fuzz targets from the test-image encoders.
# Usage: fuzz/images/make-seeds.sh [BUILD_DIR]   (default build/asan)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/asan}
cmake --build "$build" --target kv_make_image_seeds -j2
rm -rf "$here/corpus"
"$build/fuzz/images/kv_make_image_seeds" "$here/corpus"
echo "seeds written to $here/corpus"
