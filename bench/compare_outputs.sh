#!/usr/bin/env bash
# Checks that the current tree writes the same QIF bytes as BASE_REV:
#
#   bench/compare_outputs.sh BASE_REV
#
# Builds tarnwick-bench of BASE_REV (in a temporary git worktree) and of the
# current tree, converts every benchmark statement in bench/data (generated
# first when missing) and every statement fixture in tests/fixtures with both,
# and compares the written files byte for byte. The fixtures are converted for
# every target, the benchmark statements for the default one. Prints every
# difference and exits non-zero when there is one.
#
# A base revision rather than stored hashes: other work changes the output on
# purpose, and the question here is only whether this change does.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: bench/compare_outputs.sh BASE_REV" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
base_rev=$(git rev-parse --verify "$1^{commit}")

tmp=$(mktemp -d)
base_tree="$tmp/base"
cleanup() {
    git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

build_driver() { # SOURCE_DIR BUILD_DIR
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_APP=OFF >/dev/null
    cmake --build "$2" --target tarnwick-gen tarnwick-bench >/dev/null
}

echo "building $base_rev and the current tree"
git worktree add --detach "$base_tree" "$base_rev" >/dev/null 2>&1
build_driver "$base_tree" "$tmp/build-base"
build_driver "$root" "$root/build/compare"
base_drv="$tmp/build-base/bench/tarnwick-bench"
new_drv="$root/build/compare/bench/tarnwick-bench"

# The benchmark statements, as bench/run_bench.sh names them.
data=bench/data
mkdir -p "$data"
for spec in sgml:ofx xml:qfx qif:qif; do
    form=${spec%%:*} ext=${spec#*:}
    for n in 10000 100000 1000000; do
        file="$data/statement-$form-$n.$ext"
        [[ -f "$file" ]] || "$root/build/compare/bench/tarnwick-gen" --form "$form" --count "$n" --out "$file"
    done
done

differences=0
compared=0
# Converts FILE with both drivers under the given options and compares.
compare() { # FILE [driver options...]
    local file=$1
    shift
    local a="$tmp/a.qif" b="$tmp/b.qif" rc_a=0 rc_b=0
    rm -f "$a" "$b"
    "$base_drv" "$@" --out "$a" "$file" >/dev/null 2>"$tmp/a.err" || rc_a=$?
    "$new_drv" "$@" --out "$b" "$file" >/dev/null 2>"$tmp/b.err" || rc_b=$?
    compared=$((compared + 1))
    if [[ $rc_a -ne $rc_b ]]; then
        echo "DIFFERENT exit status ($rc_a before, $rc_b now): $file $*"
        differences=$((differences + 1))
    elif [[ -f "$a" || -f "$b" ]] && ! cmp "$a" "$b"; then
        echo "DIFFERENT output: $file $*"
        differences=$((differences + 1))
    fi
}

for file in "$data"/statement-*; do
    compare "$file"
done
shopt -s nocaseglob nullglob
for file in tests/fixtures/*.{ofx,qfx,qbo,ofc,aso,qif}; do
    for target in $(seq 0 13); do
        compare "$file" --target "$target"
    done
done

echo "$compared conversions compared with $base_rev: $differences different"
[[ $differences -eq 0 ]]
