#!/usr/bin/env bash
# Runs test programs with the host's clock faked to the given time and time zone, all at once,
# and fails if any of them fails. No test may read the host's clock, date or zone: the devices
# they boot start at the harness's fixed time, so the outcome is the same at every hour.
#   at_host_time.sh "YYYY-MM-DD HH:MM:SS" TZ PROGRAM[=GTEST_FILTER]...
set -u
when=$1 zone=$2
shift 2
command -v faketime >/dev/null || { echo "faketime is not installed (scripts/setup.sh)" >&2; exit 1; }
# The faketime wrapper keeps the shared clock of a program and its children in
# /dev/shm/faketime_shm_PID and sem.faketime_sem_PID and removes them when it ends, but not
# when it is killed: those of wrappers that have gone are removed before the programs start
# and when the run ends.
sweep() {
    local file pid
    for file in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
        [ -O "$file" ] || continue
        pid=${file##*_}
        case $pid in '' | *[!0-9]*) continue ;; esac
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = faketime ] || rm -f "$file"
    done
}
logs=$(mktemp -d)
trap 'sweep; rm -rf "$logs"' EXIT
sweep
i=0
for entry in "$@"; do
    i=$((i + 1))
    program=${entry%%=*}
    filter=*
    [ "$program" != "$entry" ] && filter=${entry#*=}
    # The fake clock starts at $when and runs; children (the device server, its programs) carry
    # on from the same clock instead of starting it again. File times stay the file system's
    # own: faking them in one process and not in another would make copies disagree.
    ( TZ=$zone FAKETIME_DONT_RESET=1 FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
        faketime -f "@$when" "$program" --gtest_brief=1 "--gtest_filter=$filter" >"$logs/$i.log" 2>&1
      echo $? >"$logs/$i.rc" ) &
    # Keep no more programs running than there are cores.
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait
failed=0
i=0
for entry in "$@"; do
    i=$((i + 1))
    program=${entry%%=*}
    if [ "$(cat "$logs/$i.rc")" != 0 ]; then
        failed=$((failed + 1))
        echo "== $(basename "$program") failed at $when $zone:"
        # Each failed case whole, from its RUN line to its FAILED line, and anything the
        # program said after its last case (a crash, an exception outside a case).
        awk '/^\[ RUN      \]/ { block = "" } { block = block $0 "\n" }
             /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { printf "%s", block; block = "" }
             END { if (block !~ /PASSED|FAILED TEST/) printf "%s", block }' "$logs/$i.log" |
            tail -n 200
    fi
done
echo "$(basename "$0"): $(( $# - failed )) of $# programs passed at $when ($zone)"
[ "$failed" = 0 ]
