#!/usr/bin/env bash
# compare_peers.sh [ORVDEC] [STREAM]: whole-stream decode times of orvdec
# (1 and 8 threads) against the peer decoders on the same stream, measured
# with hyperfine in one run, and the ratios that matter:
#   orvdec --threads 1  vs  mpeg2dec -o null
#   orvdec --threads 8  vs  ffmpeg -threads 8 ... -f null -
# (ffmpeg -threads 1 is listed too). A ratio above 1 means orvdec is faster.
# Not a test: speed depends on the machine and its load; run it on a quiet
# machine. Environment: RUNS (default 15), WARMUP (default 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
orvdec="${1:-$root/build/release/orvdec}"
stream="${2:-$root/../shared/testdata/bench/e2_1080i_20M.m2v}"
runs="${RUNS:-15}"
warmup="${WARMUP:-3}"

for tool in hyperfine mpeg2dec ffmpeg python3; do
  command -v "$tool" > /dev/null || { echo "compare_peers: $tool not found" >&2; exit 2; }
done
[[ -x "$orvdec" ]] || { echo "compare_peers: no orvdec at $orvdec (build it, or pass its path)" >&2; exit 2; }
[[ -r "$stream" ]] || { echo "compare_peers: cannot read $stream" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
hyperfine -N -w "$warmup" -r "$runs" --export-json "$json" \
  -n orvdec-t1 "$orvdec decode $stream --threads 1" \
  -n orvdec-t8 "$orvdec decode $stream --threads 8" \
  -n mpeg2dec "mpeg2dec -o null $stream" \
  -n ffmpeg-t1 "ffmpeg -v error -threads 1 -i $stream -f null -" \
  -n ffmpeg-t8 "ffmpeg -v error -threads 8 -i $stream -f null -"

python3 - "$json" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print()
print("%-10s %9s %9s %9s" % ("", "mean ms", "median ms", "min ms"))
for name, x in r.items():
    print("%-10s %9.1f %9.1f %9.1f" % (name, 1e3 * x["mean"], 1e3 * x["median"], 1e3 * x["min"]))
def ratio(peer, ours):
    return r[peer]["median"] / r[ours]["median"], r[peer]["min"] / r[ours]["min"]
for peer, ours in (("mpeg2dec", "orvdec-t1"), ("ffmpeg-t1", "orvdec-t1"), ("ffmpeg-t8", "orvdec-t8")):
    med, low = ratio(peer, ours)
    print("%-9s / %-9s  median %.2f  min %.2f  (%s)" % (peer, ours, med, low, "orvdec faster" if med > 1 else "orvdec slower"))
EOF
