#!/bin/bash
# Application exec → first painted main window, and resident memory once idle, for the real binary and
# for a Qt Widgets hello-world, alternately, offscreen; prints the medians and the ratios (ours ÷ hello).
# With --with-data the data folder holds 10 000 tasks and 100 000 audit lines first.
# Usage: bench/app_exec_startup.sh [--with-data] [build folder] [runs]
set -euo pipefail
with_data=false
if [ "${1:-}" = --with-data ]; then with_data=true; shift; fi
build=${1:-build}
runs=${2:-7}
probe=$build/bench/libstartup_probe.so
[ -f "$probe" ] || probe=$build/bench/startup_probe.so
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
if $with_data; then
    data="$XDG_DATA_HOME/泰萨伦"
    mkdir -m 0700 -p "$data"
    python3 - "$data" <<'PYTHON'
import datetime, json, sys, uuid
folder = sys.argv[1]
start = datetime.datetime(2024, 1, 1, 8, 0, tzinfo=datetime.timezone.utc)
def stamp(moment): return moment.strftime('%Y-%m-%dT%H:%M:%SZ')
tasks = []
for index in range(10000):
    case = '（2024）京0105民初%d号' % (10000 + index)
    tasks.append({'auditNote': '已归档', 'caseNumber': case, 'courtName': '北京市朝阳区人民法院', 'documents': [],
                  'id': str(uuid.UUID(int=index + 1)).upper(), 'manualReviewLocked': False, 'messageID': 1000 + index,
                  'partyNames': ['张三', '北京某某科技有限公司'],
                  'receivedAt': stamp(start + datetime.timedelta(minutes=10 * index)), 'sender': '12368',
                  'sourceMessageBody': '【北京市朝阳区人民法院】张三，本院受理%s一案，请查收送达文书。' % case,
                  'status': ['completed', 'ignored', 'readyToDownload'][index % 3]})
tasks.reverse()
with open(folder + '/delivery-tasks-v1.json', 'w', encoding='utf-8') as out:
    json.dump(tasks, out, ensure_ascii=False, indent=4, sort_keys=True)
with open(folder + '/audit-events-v1.jsonl', 'w', encoding='utf-8') as out:
    for line in range(100000):
        task = tasks[line % 10000]
        out.write(json.dumps({'caseNumber': task['caseNumber'], 'id': str(uuid.UUID(int=10**6 + line)).upper(),
                              'kind': 'messagesSynchronized', 'occurredAt': task['receivedAt'],
                              'outcome': 'succeeded', 'taskID': task['id']},
                             ensure_ascii=False, sort_keys=True, separators=(',', ':')) + '\n')
PYTHON
    chmod 0600 "$data"/*
fi

measure() { # binary → "painted_ms rss_kb"
    local output
    output=$(STARTUP_PROBE_EXEC_NS=$(date +%s%N) LD_PRELOAD=$probe timeout 60 "$1" 2>&1 >/dev/null || true)
    echo "$(sed -n 's/.*painted_ms=//p' <<<"$output") $(sed -n 's/.*rss_kb=//p' <<<"$output")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$home/ours" ; : >"$home/hello"
for _ in $(seq "$runs"); do
    measure "$build/tessarune" >>"$home/ours"
    measure "$build/bench/hello_window_reference" >>"$home/hello"
done
ours_ms=$(cut -d' ' -f1 "$home/ours" | median); hello_ms=$(cut -d' ' -f1 "$home/hello" | median)
ours_kb=$(cut -d' ' -f2 "$home/ours" | median); hello_kb=$(cut -d' ' -f2 "$home/hello" | median)
awk -v a="$ours_ms" -v b="$hello_ms" -v c="$ours_kb" -v d="$hello_kb" 'BEGIN {
    printf "exec_to_painted_ms ours=%.0f hello_world=%.0f ratio=%.2f\n", a, b, a / b
    printf "idle_resident_mib  ours=%.0f hello_world=%.0f ratio=%.2f\n", c / 1024, d / 1024, c / d }'
