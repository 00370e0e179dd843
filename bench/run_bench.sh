#!/usr/bin/env bash
# Builds the benchmark in Release, generates statements of 10,000, 100,000 and
# 1,000,000 transactions in each form, with plain texts (a few dozen distinct
# memos) and with realistic ones (form "-real": most memos with a reference
# number of their own, payees from a few thousand names), and runs one
# conversion on each, first through the window's model (the library road),
# then through the real window offscreen (the window road; BENCH_WINDOW=0
# leaves it out), then the Source tab with payees and memos in other scripts
# (BENCH_SCRIPTS=0 leaves it out, BENCH_ONLY=scripts runs only that).
# Prints per-phase times, throughput, peak memory and the 1M/100k ratio
# (linear scaling gives about 10). Each road runs as users run it (Qt's random
# hash seed) and once more with QT_HASH_SEED=0, and a table sets the two side
# by side (BENCH_SEEDS=0 leaves the second run out). BENCH_RUNS=N (default 1)
# keeps the fastest of N runs of each file, which steadies the figures on a
# busy machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/bench
data=bench/data
counts=(10000 100000 1000000)
runs=${BENCH_RUNS:-1}
forms=(sgml xml qif)
kinds=(plain realistic)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_APP=ON >/dev/null
cmake --build "$build" --target tarnwick-gen tarnwick-bench >/dev/null

gen="$build/bench/tarnwick-gen"
drv="$build/bench/tarnwick-bench"
mkdir -p "$data"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The reader is chosen by extension, so each form gets the one it is known by.
ext_of() {
    case "$1" in
        sgml) echo ofx ;;
        xml) echo qfx ;;
        qif) echo qif ;;
    esac
}

# drive ARGS...: runs the driver with ARGS into $tmp/run.txt; stops the script
# with the driver's errors when it fails. Qt's hash seed is random, as users
# run the program, unless $hash_seed names one.
hash_seed=""
drive() {
    local seed=(-u QT_HASH_SEED)
    [[ -n "$hash_seed" ]] && seed=("QT_HASH_SEED=$hash_seed")
    if ! env "${seed[@]}" "$drv" "$@" >"$tmp/run.txt" 2>"$tmp/err.txt"; then
        echo "tarnwick-bench $* failed:" >&2
        cat "$tmp/err.txt" >&2
        exit 1
    fi
}

# faster RECORD BEST: true when RECORD's total (its first field) is below BEST's, or there is no BEST.
faster() {
    [[ -z "$2" ]] || awk -v a="${1%% *}" -v b="${2%% *}" 'BEGIN { exit !(a < b) }'
}

# statement FORM N [SCRIPT [TEXTS]]: writes a statement once per run; its path in $stmt.
declare -A written
statement() {
    local form=$1 n=$2 script=${3:-latin} texts=${4:-plain}
    if [[ "$texts" == realistic ]]; then
        stmt="$data/statement-$form-$n-realistic.$(ext_of "$form")"
    elif [[ "$script" == latin ]]; then
        stmt="$data/statement-$form-$n.$(ext_of "$form")"
    else
        stmt="$data/statement-$form-$n-$script.$(ext_of "$form")"
    fi
    if [[ -z "${written[$stmt]:-}" ]]; then
        "$gen" --form "$form" --count "$n" --script "$script" --texts "$texts" --out "$stmt"
        written[$stmt]=1
    fi
}

# label FORM TEXTS: the name of a statement's row in the tables.
label() {
    if [[ "$2" == realistic ]]; then echo "$1-real"; else echo "$1"; fi
}

# Statements whose payees and memos are written in other scripts (Thai,
# Arabic and Devanagari join or reorder their letters, Hebrew runs right to
# left), through the real window with a click into the Source tab and a change
# of width, beside the same statement in Latin letters. Showing the tab and
# the change of width should take at most five times what Latin takes.
scripts_table() {
    local scripts=(latin thai arabic devanagari hebrew)
    local sresults="$tmp/sresults" form n script file best record r
    : >"$sresults"
    for form in sgml xml; do
        for n in 100000 1000000; do
            for script in "${scripts[@]}"; do
                statement "$form" "$n" "$script"
                file=$stmt
                best=""
                for ((r = 0; r < runs; r++)); do
                    drive --window --interact "$file"
                    record=$(awk '$1 == "phase" && $2 ~ /^source_/ { items = items " " $2 "=" $3; total += $3 }
                                  END { printf "%.6f%s\n", total, items }' "$tmp/run.txt")
                    if faster "$record" "$best"; then
                        best=$record
                    fi
                done
                echo "$form $n $script ${best#* }" >>"$sresults"
            done
        done
    done

    echo
    echo "Source tab in other scripts (tarnwick-bench --window --interact), ms:"
    awk '
    {
        key = $1 " " $2; script = $3
        for (i = 4; i <= NF; i++) {
            split($i, kv, "=")
            if (!(kv[1] in phaseidx)) { phaseidx[kv[1]] = ++nphases; phasename[nphases] = kv[1] }
            t[key, script, kv[1]] = kv[2] * 1000
        }
        rows[++nrows] = key SUBSEP script
    }
    END {
        hdr = sprintf("%-5s %8s %-10s", "form", "N", "script")
        for (p = 1; p <= nphases; p++) hdr = hdr sprintf(" %13s", phasename[p])
        print hdr sprintf(" %12s %13s", "first/Latin", "resize/Latin")
        misses = 0
        for (i = 1; i <= nrows; i++) {
            split(rows[i], ks, SUBSEP); key = ks[1]; script = ks[2]
            line = sprintf("%-5s %8s %-10s", substr(key, 1, index(key, " ") - 1), substr(key, index(key, " ") + 1), script)
            for (p = 1; p <= nphases; p++) line = line sprintf(" %13.1f", t[key, script, phasename[p]])
            if (script != "latin") {
                first = t[key, script, "source_first"] / t[key, "latin", "source_first"]
                resize = t[key, script, "source_resize"] / t[key, "latin", "source_resize"]
                line = line sprintf(" %12.1f %13.1f", first, resize)
                if (first > 5 || resize > 5) { line = line "  SLOW (>5x Latin)"; misses++ }
            }
            print line
        }
        print ""
        print "Target: showing the Source tab and a change of width within five times the Latin statement."
        print (misses ? misses " statement(s) missed." : "All statements met.")
    }' "$sresults"
}

if [[ "${BENCH_ONLY:-}" == scripts ]]; then
    scripts_table
    exit 0
fi

for kind in "${kinds[@]}"; do
    for form in "${forms[@]}"; do
        for n in "${counts[@]}"; do
            statement "$form" "$n" latin "$kind"
        done
    done
done

# measure RESULTS [DRIVER_ARGS...]: runs the driver on every statement and appends the fastest
# of $runs runs of each to RESULTS, one record per file:
#   form n bytes name=seconds... @transactions=N @peak=KB
# Unless BENCH_SEEDS=0, each run is followed by one with QT_HASH_SEED=0, whose
# fastest goes to RESULTS.seed0: alternated, so both meet the machine alike.
measure() {
    local results=$1; shift
    : >"$results"
    : >"$results.seed0"
    local seeds=("")
    [[ "${BENCH_SEEDS:-1}" == 0 ]] || seeds+=(0)
    local kind form n file bytes out record r seed
    local -A best
    for kind in "${kinds[@]}"; do
    for form in "${forms[@]}"; do
        for n in "${counts[@]}"; do
            statement "$form" "$n" latin "$kind"
            file=$stmt
            bytes=$(stat -c %s "$file")
            out="$tmp/out-$form-$n.qif"
            best=([random]="" [0]="")
            for ((r = 0; r < runs; r++)); do
                for seed in "${seeds[@]}"; do
                    # No write-back of earlier files may compete with the write phase.
                    sync
                    hash_seed=$seed
                    drive "$@" --out "$out" "$file"
                    hash_seed=""
                    rm -f "$out"
                    record=$(awk -v form="$(label "$form" "$kind")" -v n="$n" -v bytes="$bytes" '
                        $1 == "phase" { items = items " " $2 "=" $3; total += $3 }
                        $1 == "transactions" { items = items " @transactions=" $2 }
                        $1 == "peak_rss_kb" { items = items " @peak=" $2 }
                        END { printf "%.6f %s %s %s%s\n", total, form, n, bytes, items }' "$tmp/run.txt")
                    if faster "$record" "${best[${seed:-random}]}"; then
                        best[${seed:-random}]=$record
                    fi
                done
            done
            echo "${best[random]#* }" >>"$results"
            [[ -z "${best[0]}" ]] || echo "${best[0]#* }" >>"$results.seed0"
        done
    done
    done
}

# seeds_table TITLE RESULTS PHASE: per statement the road's PHASE and total
# under Qt's random hash seed (as users run it) beside the same under
# QT_HASH_SEED=0, and their ratio: 1.00 when the seed costs nothing.
seeds_table() {
    [[ -s "$2.seed0" ]] || return 0
    echo
    echo "$1 under Qt's random hash seed and under QT_HASH_SEED=0 (seconds):"
    awk -v phase="$3" '
    function read(   i, kv) {
        key = $1 SUBSEP $2; tot = 0; ph = 0
        for (i = 4; i <= NF; i++) {
            split($i, kv, "=")
            if (substr(kv[1], 1, 1) == "@") continue
            tot += kv[2]
            if (kv[1] == phase) ph = kv[2]
        }
    }
    function ratio(a, b) { return (b > 0) ? sprintf("%.2f", a / b) : "-" }
    FNR == NR { read(); rows[++nrows] = $1 " " $2; rphase[key] = ph; rtotal[key] = tot; next }
    { read(); zphase[key] = ph; ztotal[key] = tot }
    END {
        printf "%-9s %9s %12s %12s %7s %12s %12s %7s\n", "form", "N", phase " random", phase " seed 0", "ratio", "total random", "total seed 0", "ratio"
        for (i = 1; i <= nrows; i++) {
            split(rows[i], f, " "); key = f[1] SUBSEP f[2]
            printf "%-9s %9d %12.3f %12.3f %7s %12.3f %12.3f %7s\n", f[1], f[2], rphase[key], zphase[key],
                   ratio(rphase[key], zphase[key]), rtotal[key], ztotal[key], ratio(rtotal[key], ztotal[key])
        }
    }' "$2" "$2.seed0"
}

results="$tmp/results"
measure "$results"

# Both tables read the records of measure() the same way: per form and size
# the file size, the seconds per phase (in the order first met), their total,
# the transactions and the peak memory.
read_record='
function read_record(    i, kv) {
    form = $1; n = $2; bytes = $3; key = form SUBSEP n
    if (!(form in order)) { order[form] = ++nforms; formname[nforms] = form }
    counts[form, ++ncount[form]] = n
    size[key] = bytes; total[key] = 0
    for (i = 4; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] == "@transactions") txns[key] = kv[2]
        else if (kv[1] == "@peak") peak[key] = kv[2]
        else {
            if (!(kv[1] in phaseidx)) { phaseidx[kv[1]] = ++nphases; phasename[nphases] = kv[1] }
            t[key, kv[1]] = kv[2]; total[key] += kv[2]
        }
    }
}'

awk "$read_record"'
function ratio(a, b) { return (b > 0) ? sprintf("%.1f", a / b) : "-" }
{ read_record() }
END {
    hdr = sprintf("%-9s %9s %8s", "form", "N", "file MB")
    for (p = 1; p <= nphases; p++) hdr = hdr sprintf(" %8s", phasename[p])
    hdr = hdr sprintf(" %8s %10s %9s %9s %9s", "total s", "tx/s", "peak MB", "KB/tx", "limit/tx")
    print hdr
    misses = 0
    for (f = 1; f <= nforms; f++) {
        form = formname[f]
        for (c = 1; c <= ncount[form]; c++) {
            n = counts[form, c]; key = form SUBSEP n
            line = sprintf("%-9s %9d %8.1f", form, n, size[key] / 1048576)
            for (p = 1; p <= nphases; p++) line = line sprintf(" %8.3f", t[key, phasename[p]])
            kbtx = peak[key] / n
            limit = 1.0 + 2 * (size[key] / 1024) / n
            line = line sprintf(" %8.3f %10.0f %9.1f %9.3f %9.3f", total[key], (total[key] > 0 ? txns[key] / total[key] : 0), peak[key] / 1024, kbtx, limit)
            # Below a million transactions the fixed start-up memory of the process dominates.
            if (n == 1000000 && kbtx > limit) { line = line "  MEMORY OVER"; misses++ }
            if (n == 1000000 && total[key] >= 2) { line = line "  SLOW (>=2 s)"; misses++ }
            if (txns[key] != n) line = line "  (" txns[key] " transactions read)"
            print line
        }
        a = form SUBSEP 1000000; b = form SUBSEP 100000
        if ((a in total) && (b in total)) {
            line = sprintf("%-9s %9s %8s", form, "1M/100k", "")
            worst = 0
            for (p = 1; p <= nphases; p++) {
                r = (t[b, phasename[p]] > 0) ? t[a, phasename[p]] / t[b, phasename[p]] : 0
                if (r > worst) worst = r
                line = line sprintf(" %8s", ratio(t[a, phasename[p]], t[b, phasename[p]]))
            }
            line = line sprintf(" %8s", ratio(total[a], total[b]))
            if (worst > 12) { line = line "  SUPERLINEAR (>12)"; misses++ }
            print line
        }
    }
    print ""
    print "Targets: 1,000,000 transactions under 2 s per form; every phase 1M/100k <= 12;"
    print "peak memory below 1 KB per transaction plus twice the input file (limit/tx)."
    print (misses ? misses " target(s) missed." : "All targets met.")
}' "$results"
seeds_table "Library road" "$results" import

[[ "${BENCH_WINDOW:-1}" == 0 ]] && exit 0

# The window road: the real main window offscreen loads the same files through
# its own open command, paints the grid's first and last screen, converts and
# closes. Compared with the library road's total of the same file.
wresults="$tmp/wresults"
measure "$wresults" --window

echo
echo "Window road (tarnwick-bench --window):"
awk "$read_record"'
FNR == NR {
    # The library road: total seconds per form and size.
    key = $1 SUBSEP $2; lib[key] = 0
    for (i = 4; i <= NF; i++) { split($i, kv, "="); if (substr(kv[1], 1, 1) != "@") lib[key] += kv[2] }
    next
}
{ read_record() }
END {
    hdr = sprintf("%-9s %9s %8s", "form", "N", "file MB")
    for (p = 1; p <= nphases; p++) hdr = hdr sprintf(" %11s", phasename[p])
    hdr = hdr sprintf(" %8s %8s %7s %9s %9s %9s", "total s", "library", "ratio", "peak MB", "KB/tx", "limit/tx")
    print hdr
    misses = 0
    for (f = 1; f <= nforms; f++) {
        form = formname[f]
        for (c = 1; c <= ncount[form]; c++) {
            n = counts[form, c]; key = form SUBSEP n
            line = sprintf("%-9s %9d %8.1f", form, n, size[key] / 1048576)
            for (p = 1; p <= nphases; p++) line = line sprintf(" %11.3f", t[key, phasename[p]])
            ratio = (lib[key] > 0) ? total[key] / lib[key] : 0
            kbtx = peak[key] / n
            limit = 1.5 + 3 * (size[key] / 1024) / n
            line = line sprintf(" %8.3f %8.3f %7.2f %9.1f %9.3f %9.3f", total[key], lib[key], ratio, peak[key] / 1024, kbtx, limit)
            if (n == 1000000 && kbtx > limit) { line = line "  MEMORY OVER"; misses++ }
            if (n == 1000000 && (total[key] >= 8 || ratio >= 1.5)) { line = line "  SLOW"; misses++ }
            if (txns[key] != n) line = line "  (" txns[key] " transactions read)"
            print line
        }
    }
    print ""
    print "Targets: 1,000,000 transactions under 8 s and under 1.5x the library road per form;"
    print "peak memory below 1.5 KB per transaction plus three times the input file (limit/tx);"
    print "paint_last about the same at 10,000 and 1,000,000 rows."
    print (misses ? misses " target(s) missed." : "All targets met.")
}' "$results" "$wresults"
seeds_table "Window road" "$wresults" load

# The hostile statement: one QIF transaction whose account name, payee and memo
# are each one letter and a million combining accents. Through the real window
# with a click into the Source tab and a change of width; every phase is a
# screen or a gesture and must take milliseconds.
hostile="$data/statement-hostile.qif"
"$gen" --form hostile --count 1000000 --out "$hostile"
best=""
for ((r = 0; r < runs; r++)); do
    drive --window --interact --out "$tmp/out-hostile.qif" "$hostile"
    record=$(awk '$1 == "phase" { items = items " " $2 "=" $3; total += $3 }
                  $1 == "peak_rss_kb" { items = items " @peak=" $2 }
                  END { printf "%.6f%s\n", total, items }' "$tmp/run.txt")
    if faster "$record" "$best"; then
        best=$record
    fi
done

echo
echo "Hostile statement (tarnwick-bench --window --interact, $(stat -c %s "$hostile") bytes):"
echo "$best" | awk '{
    hdr = ""; line = ""; misses = 0
    for (i = 2; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] == "@peak") { peak = kv[2]; continue }
        hdr = hdr sprintf(" %13s", kv[1]); line = line sprintf(" %13.1f", kv[2] * 1000)
        if (kv[2] * 1000 >= 100) misses++
    }
    print "ms:" hdr sprintf(" %9s", "peak MB")
    print "   " line sprintf(" %9.1f", peak / 1024)
    print ""
    print "Target: every phase under 100 ms."
    print (misses ? misses " phase(s) at 100 ms or more." : "All phases met.")
}'

[[ "${BENCH_SCRIPTS:-1}" == 0 ]] || scripts_table
