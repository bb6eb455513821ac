#!/usr/bin/env bash
# compare_peers.sh [ORVDEC] [STREAM]: whole-stream decode times of orvdec
# against the peer decoders on the same stream, all commands run alternately
# in one interleaved run (bench/interleave.py), one thread unless noted:
#   full size            orvdec  vs  mpeg2dec -o null, ffmpeg -f null -
#   8 threads            orvdec --threads 8  vs  ffmpeg -threads 8
#   reduce 2, 4, 8       orvdec --reduce N  vs  ffmpeg -lowres 1, 2, 3, vs full
#                        size, and the one-thread time over its 8-thread time
#   conversion           orvdec --convert 32|24|yuy2 -o /dev/null  vs  ffmpeg
#                        -pix_fmt bgra|bgr24|yuyv422 -f rawvideo -y /dev/null
#                        (swscale; bgr0 is byte for byte our 32, bgr24 our 24,
#                        yuyv422 our YUY2; bgra differs only in the fourth byte)
# It prints each command's median and minimum and the ratios as time ratios:
# below 1 means orvdec is faster (or, against its own full-size time, that
# the mode costs less than full size).
# Not a test: speed depends on the machine and its load; run it on a quiet
# machine. Environment: ROUNDS (default 15).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
orvdec="${1:-$root/build/release/orvdec}"
stream="${2:-$root/../shared/testdata/bench/e2_1080i_20M.m2v}"
rounds="${ROUNDS:-15}"

for tool in mpeg2dec ffmpeg python3; do
  command -v "$tool" > /dev/null || { echo "compare_peers: $tool not found" >&2; exit 2; }
done
[[ -x "$orvdec" ]] || { echo "compare_peers: no orvdec at $orvdec (build it, or pass its path)" >&2; exit 2; }
[[ -r "$stream" ]] || { echo "compare_peers: cannot read $stream" >&2; exit 2; }

PYTHONPATH="$root/bench" python3 - "$orvdec" "$stream" "$rounds" <<'EOF_PY'
import statistics
import sys

from interleave import run_interleaved

orvdec, stream, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
ff = ["ffmpeg", "-v", "error", "-nostdin"]
commands = {
    "orvdec": [orvdec, "decode", stream, "--threads", "1"],
    "orvdec-t8": [orvdec, "decode", stream, "--threads", "8"],
    "mpeg2dec": ["mpeg2dec", "-o", "null", stream],
    "ffmpeg": ff + ["-threads", "1", "-i", stream, "-f", "null", "-"],
    "ffmpeg-t8": ff + ["-threads", "8", "-i", stream, "-f", "null", "-"],
}
for n, lowres in ((2, 1), (4, 2), (8, 3)):
    commands["orvdec-r%d" % n] = [orvdec, "decode", stream, "--threads", "1", "--reduce", str(n)]
    commands["ffmpeg-lowres%d" % lowres] = ff + ["-threads", "1", "-lowres", str(lowres), "-i", stream, "-f", "null", "-"]
    commands["orvdec-r%d-t8" % n] = [orvdec, "decode", stream, "--threads", "8", "--reduce", str(n)]
for ours, pix in (("32", "bgra"), ("24", "bgr24"), ("yuy2", "yuyv422")):
    commands["orvdec-c" + ours] = [orvdec, "decode", stream, "--threads", "1", "--convert", ours, "-o", "/dev/null"]
    commands["ffmpeg-" + pix] = ff + ["-threads", "1", "-i", stream, "-pix_fmt", pix, "-f", "rawvideo", "-y", "/dev/null"]

names = list(commands)
times = dict(zip(names, run_interleaved(rounds, [commands[n] for n in names])))
median = {n: statistics.median(t) for n, t in times.items()}
low = {n: min(t) for n, t in times.items()}

print("%d interleaved rounds on %s" % (rounds, stream))
print("%-16s %9s %9s  %s" % ("", "median ms", "min ms", "command"))
for n in names:
    print("%-16s %9.1f %9.1f  %s" % (n, median[n], low[n], " ".join(commands[n])))
print()
print("%-34s %7s %7s" % ("time ratio (below 1: first is faster)", "median", "min"))
def ratio(a, b):
    print("%-34s %7.2f %7.2f" % (a + " / " + b, median[a] / median[b], low[a] / low[b]))
ratio("orvdec", "mpeg2dec")
ratio("orvdec", "ffmpeg")
ratio("orvdec-t8", "ffmpeg-t8")
ratio("orvdec-t8", "orvdec")
for n, lowres in ((2, 1), (4, 2), (8, 3)):
    ratio("orvdec-r%d" % n, "orvdec")
    ratio("orvdec-r%d" % n, "ffmpeg-lowres%d" % lowres)
    ratio("orvdec-r%d" % n, "orvdec-r%d-t8" % n)  # above 1: the 8-thread speed-up
for ours, pix in (("32", "bgra"), ("24", "bgr24"), ("yuy2", "yuyv422")):
    ratio("orvdec-c" + ours, "orvdec")
    ratio("orvdec-c" + ours, "ffmpeg-" + pix)
EOF_PY
