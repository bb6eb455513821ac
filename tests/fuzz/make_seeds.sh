#!/usr/bin/env bash
# make_seeds.sh CORPUS_DIR ORVDEC OUT_DIR: seed corpora for the four harnesses,
# made small (a few KB) so that each harness runs hundreds of inputs a second:
#   * the first bytes of corpus streams (headers and the first slices, with
#     field pictures, 4:2:2, 4:4:4, dual prime, MPEG-1, matrices...);
#   * the first pictures of corpus streams, cropped to a few macroblocks and
#     coded again with ffmpeg (I, P and B pictures, interlaced coding, 4:2:2,
#     alternate scan, intra VLC, non-linear quantiser, MPEG-1);
# each with the option bytes its harness reads first, and for the index file
# harness with the index file orvdec writes for it.
set -euo pipefail
corpus="$1"; orvdec="$2"; out="$3"
streams="$out/streams"
mkdir -p "$streams" "$out"/{decode,navigate,index_file,convert}

for name in r2_444_frame r2_444_field r2_422_field r2_conceal_field r2_field_altscan r2_field_dp_bff r2_frame_dp \
            e2_il_dualprime e2_qmat_dc10 m2_seqdisp m2_qmat m2_lowdelay_ip m2_brokenlink m1_qmat m1_176x120 \
            r2_mpeg1_ipb; do
  f="$corpus/streams/$name.m2v"; [ -f "$f" ] || f="$corpus/streams/$name.m1v"
  head -c 3000 "$f" > "$streams/cut_$name.bin"
done
for name in m1_q31_static m2_q31_static; do
  f="$corpus/streams/$name.m2v"; [ -f "$f" ] || f="$corpus/streams/$name.m1v"
  head -c 5000 "$f" > "$streams/cut_$name.bin"
done

# The first slice of every picture of streams of field pictures and dual
# prime (the rest of each picture is lost): every kind of field prediction in
# a few KB.
for name in r2_field_dp_bff r2_field_ipb_sd r2_frame_dp e2_il_dualprime r2_422_field r2_444_field; do
  python3 - "$corpus/streams/$name.m2v" "$streams/slice1_$name.bin" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
codes = [i for i in range(len(data) - 3) if data[i:i + 3] == b'\0\0\1']
out, slices = bytearray(), 0
for n, at in enumerate(codes):
    code = data[at + 3]
    slices = 0 if code == 0 else slices + (1 <= code <= 0xAF)
    if slices <= 1: out += data[at:codes[n + 1] if n + 1 < len(codes) else len(data)]
    if len(out) > 15000: break
open(sys.argv[2], 'wb').write(out)
PY
done

crop() {  # crop NAME SOURCE CODEC ARGS...
  local name="$1" source="$2" codec="$3"; shift 3
  ffmpeg -v error -y -i "$corpus/streams/$source" -vf crop=64:48:96:64 -frames:v 7 -g 4 -bf 2 -q:v 6 -qmax 28 \
    -c:v "$codec" "$@" -f "$codec" "$streams/crop_$name.bin"
}
crop m2_ipb m2_closedgop.m2v mpeg2video
crop m2_interlaced m2_il_tff.m2v mpeg2video -flags +ilme+ildct -top 1
crop m2_422 m2_422_il.m2v mpeg2video -pix_fmt yuv422p -flags +ilme+ildct
crop m2_tools m2_altscan.m2v mpeg2video -alternate_scan 1 -intra_vlc 1 -non_linear_quant 1 -dc 10
crop m1_ipb m1_ipb_cif.m1v mpeg1video
crop m1_ip m1_ip_g15.m1v mpeg1video -bf 0

for s in "$streams"/*.bin; do
  base="$(basename "$s" .bin)"
  # decode: threads, precision, reduce (1, 1, 2, 8, 4), order and callback; frame types.
  for opts in '\x00\x02' '\x63\x02' '\x2d\x02' '\x5a\x02' '\x17\x02'; do
    { printf "$opts"; cat "$s"; } > "$out/decode/${base}_$(printf "$opts" | od -An -tx1 | tr -d ' \n').bin"
  done
  # navigate: plain index, two steps forward, a jump, a step back, a count.
  { printf '\x05\x06\x09\x00\x00\x00\x00\x03\x07\x00\x00\x0d\x00\x00\x0f\x00\x09\x06\x00\x00'; cat "$s"; } \
    > "$out/navigate/${base}_index.bin"
  { printf '\x1e\x04\x0b\x00\x00\x01\x00\x05\x04\x08\x00\x06\x00\x00'; cat "$s"; } > "$out/navigate/${base}_edit.bin"
  # convert: a decoded frame; three formats each (format, flags, pitch, rows), a kind of file.
  for choices in '\x00\x0e\x00\x00\x03\x06\x01\x01\x06\x07\x00\x00\x00' \
                 '\x01\x0d\x01\x00\x04\x02\x00\x01\x07\x0e\x00\x00\x01' \
                 '\x02\x0e\x00\x01\x05\x0e\x01\x00\x06\x03\x01\x01\x02'; do
    { printf '\x00'; printf "$choices"; printf '\x00\x00\x00\x01'; cat "$s"; } \
      > "$out/convert/${base}_$(printf "$choices" | od -An -tx1 | tr -d ' \n' | head -c 8).bin"
  done
  # index_file: the file orvdec writes, then the stream.
  if "$orvdec" index "$s" -o "$out/tmp.vidx" > /dev/null 2>&1; then
    size=$(stat -c %s "$out/tmp.vidx")
    if [ "$size" -lt 65536 ]; then
      { printf "\\x00\\x$(printf %02x $((size >> 8)))\\x$(printf %02x $((size & 255)))"; cat "$out/tmp.vidx" "$s"; } \
        > "$out/index_file/${base}.bin"
    fi
  fi
done
rm -f "$out/tmp.vidx"
# convert: frames the host makes, every chroma format.
for c in 1 2 3; do
  { printf '\x01\x00\x0e\x00\x00\x04\x06\x01\x01\x07\x07\x00\x00\x0'$((c - 1))'\x00\x00\x00';
    printf "\\x00\\x2d\\x00\\x1f\\x0$c\\x01"; head -c 4000 "$streams/cut_m2_qmat.bin"; } \
    > "$out/convert/host_$c.bin"
done
echo "seeds: $(ls "$out"/decode | wc -l) decode, $(ls "$out"/navigate | wc -l) navigate," \
     "$(ls "$out"/index_file | wc -l) index_file, $(ls "$out"/convert | wc -l) convert"
