#!/usr/bin/python3
"""Drawings for the DXF tests, and what ezdxf reads from a drawing.

usage:
  ezdxf_cases.py make OUTDIR         writes r12.dxf and r2000.dxf (code page 932, CR LF)
  ezdxf_cases.py dump FILE OUT [--recover]
      writes one line per item ezdxf reads, fields separated by tabs; texts as the hex
      of their code-page bytes (the file's own encoding), numbers as Python repr:
        layer  NAME COLOR
        line   LAYER X1 Y1 X2 Y2
        circle LAYER X Y R
        text   LAYER COLOR TEXT
        lwpoly LAYER N X Y X Y ...
        poly   LAYER N X Y              (the last vertex)
        block  NAME TYPE TYPE ...       (entities of a block that is no layout)
        count  TYPE N                   (entities in model and paper space, an INSERT's
                                         attributes and their SEQEND counted apart)
"""
import collections
import sys

import ezdxf
from ezdxf import recover

TEXTS = ["寝室 6畳", "表示", "ソフトウェア", "ｶﾀｶﾅ半角", "能力 十 予定", "図面番号 A-101"]


def build(version):
    doc = ezdxf.new(version)
    doc.encoding = "cp932"
    for name, color in (("WALL", 1), ("壁", 2), ("文字", 4), ("設備-電気", 6)):
        doc.layers.add(name, color=color)
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (900, 0), dxfattribs={"layer": "壁"})
    door.add_arc((0, 0), 900, 0, 90)
    win = doc.blocks.new("窓W1")
    win.add_line((0, 50), (1800, 50), dxfattribs={"layer": "WALL"})
    win.add_circle((900, 50), 25)
    win.add_text("窓", dxfattribs={"layer": "文字", "height": 150})
    win.add_polyline2d([(0, 0), (1800, 0), (1800, 100)])
    msp = doc.modelspace()
    for k in range(6):
        msp.add_line((k * 1000.5, 0.25 * k), (k * 1000.5 + 500, 8000 - k),
                     dxfattribs={"layer": ("WALL", "壁", "0")[k % 3]})
        msp.add_circle((1000 + 1700 * k, 4000.125), 120 + 10 * k, dxfattribs={"layer": "設備-電気"})
    for k, s in enumerate(TEXTS):
        msp.add_text(s, dxfattribs={"layer": "文字", "height": 250, "insert": (500, 7500 - 700 * k)})
    if version != "R12":
        msp.add_lwpolyline([(2000, 1000), (4000, 1000.5), (4000, 3000), (2000, 3000)], close=True,
                           dxfattribs={"layer": "WALL"})
        msp.add_lwpolyline([(500 + 100 * k, 500 + (k % 2) * 200.75) for k in range(12)],
                           dxfattribs={"layer": "壁"})
    msp.add_polyline2d([(300 + 400 * k, 6000 + 15 * k) for k in range(8)], dxfattribs={"layer": "設備-電気"})
    msp.add_polyline2d([(7000, 5000), (9000, 5000), (9000, 6500.5)], close=True, dxfattribs={"layer": "WALL"})
    msp.add_blockref("DOOR", (10000, 3000), dxfattribs={"rotation": 90})
    msp.add_blockref("窓W1", (4000, 0))
    return doc


def make(outdir):
    for version, name in (("R12", "r12.dxf"), ("R2000", "r2000.dxf")):
        doc = build(version)
        # Written through a stream of our own for CR LF, as the CAD application writes it.
        with open(f"{outdir}/{name}", "wt", encoding="cp932", errors="dxfreplace", newline="\r\n") as fp:
            doc.write(fp)


def dump(path, out, use_recover):
    if use_recover:
        doc, _ = recover.readfile(path)
    else:
        doc = ezdxf.readfile(path)
    enc = doc.encoding

    def h(s):
        return s.encode(enc, errors="replace").hex()

    lines = []
    for layer in doc.layers:
        lines.append(["layer", h(layer.dxf.name), repr(layer.dxf.color)])
    msp = doc.modelspace()
    for e in msp:
        t = e.dxftype()
        if t == "LINE":
            s, f = e.dxf.start, e.dxf.end
            lines.append(["line", h(e.dxf.layer), repr(s.x), repr(s.y), repr(f.x), repr(f.y)])
        elif t == "CIRCLE":
            c = e.dxf.center
            lines.append(["circle", h(e.dxf.layer), repr(c.x), repr(c.y), repr(e.dxf.radius)])
        elif t == "TEXT":
            lines.append(["text", h(e.dxf.layer), repr(e.dxf.color), h(e.dxf.text)])
        elif t == "LWPOLYLINE":
            pts = list(e.get_points("xy"))
            lines.append(["lwpoly", h(e.dxf.layer), str(len(pts))] + [repr(v) for p in pts for v in p])
        elif t == "POLYLINE":
            v = list(e.vertices)
            loc = v[-1].dxf.location
            lines.append(["poly", h(e.dxf.layer), str(len(v)), repr(loc.x), repr(loc.y)])
    for block in doc.blocks:
        if block.block_record.is_any_layout:
            continue
        lines.append(["block", h(block.name)] + [e.dxftype() for e in block])
    counts = collections.Counter()
    for space in (msp, doc.layouts.active_layout()):
        for e in space:
            counts[e.dxftype()] += 1
            if e.dxftype() == "INSERT" and len(e.attribs):
                counts["ATTRIB"] += len(e.attribs)
                counts["SEQEND"] += 1
    for t, n in sorted(counts.items()):
        lines.append(["count", t, str(n)])
    with open(out, "w", encoding="ascii") as fp:
        for fields in lines:
            fp.write("\t".join(fields) + "\n")


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3], "--recover" in sys.argv)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
