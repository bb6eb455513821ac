#!/usr/bin/env bash
# compare_peers.sh [ORVDEC] [STREAM]: whole-stream decode times of orvdec
# (1 and 8 threads) against the peer decoders on the same stream, measured
# with hyperfine in one run, and the ratios that matter:
#   orvdec --threads 1  vs  mpeg2dec -o null
#   orvdec --threads 8  vs  ffmpeg -threads 8 ... -f null -
#   orvdec --reduce 2/4/8  vs  full size, ffmpeg -lowres 1/2/3, and 8 threads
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
  -n ffmpeg-t8 "ffmpeg -v error -threads 8 -i $stream -f null -" \
  -n orvdec-r2 "$orvdec decode $stream --threads 1 --reduce 2" \
  -n orvdec-r4 "$orvdec decode $stream --threads 1 --reduce 4" \
  -n orvdec-r8 "$orvdec decode $stream --threads 1 --reduce 8" \
  -n ffmpeg-lowres1 "ffmpeg -v error -threads 1 -lowres 1 -i $stream -f null -" \
  -n ffmpeg-lowres2 "ffmpeg -v error -threads 1 -lowres 2 -i $stream -f null -" \
  -n ffmpeg-lowres3 "ffmpeg -v error -threads 1 -lowres 3 -i $stream -f null -" \
  -n orvdec-r2-t8 "$orvdec decode $stream --threads 8 --reduce 2" \
  -n orvdec-r4-t8 "$orvdec decode $stream --threads 8 --reduce 4" \
  -n orvdec-r8-t8 "$orvdec decode $stream --threads 8 --reduce 8"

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
# Reduced scales: time against full size (below 1 is faster), against the
# peer's reduced decoding, and the 8-thread speed-up of each.
for n, lowres in ((2, 1), (4, 2), (8, 3)):
    ours = "orvdec-r%d" % n
    print("%-9s / orvdec-t1  median %.2f" % (ours, r[ours]["median"] / r["orvdec-t1"]["median"]))
    med, low = ratio("ffmpeg-lowres%d" % lowres, ours)
    print("ffmpeg-lowres%d / %s  median %.2f  min %.2f  (%s)" % (lowres, ours, med, low, "orvdec faster" if med > 1 else "orvdec slower"))
    print("%s / %s-t8  median %.2f" % (ours, ours, r[ours]["median"] / r[ours + "-t8"]["median"]))
EOF
