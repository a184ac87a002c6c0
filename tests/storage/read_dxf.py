#!/usr/bin/env python3
"""Reads a drawing the way a CAD program would (with ezdxf) and prints what it holds as JSON: the
drawing units, the text styles' fonts, each dimension style's text style (as its handle resolves
to a text style's name, None when it names none), the layers, and per layer its lines (each as its list of
vertices) and texts, each as a CAD program shows it (a \\U+XXXX written for a character the code
page lacks is that character)."""
import json
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

doc = ezdxf.readfile(sys.argv[1])
layers = {layer.dxf.name: {"lines": [], "texts": []} for layer in doc.layers}
for e in doc.modelspace():
    kind = e.dxftype()
    target = layers.setdefault(e.dxf.layer, {"lines": [], "texts": []})
    if kind == "LINE":
        target["lines"].append([list(e.dxf.start)[:2], list(e.dxf.end)[:2]])
    elif kind == "POLYLINE":
        target["lines"].append([list(v.dxf.location)[:2] for v in e.vertices])
    elif kind == "LWPOLYLINE":
        target["lines"].append([list(p)[:2] for p in e.get_points("xy")])
    elif kind == "TEXT":
        target["texts"].append({"text": decode_dxf_unicode(e.dxf.text), "height": e.dxf.height,
                                "rotation": e.dxf.rotation, "style": e.dxf.style})
styles = {s.dxf.name: [s.dxf.font, s.dxf.bigfont] for s in doc.styles}
dimstyles = {d.dxf.name: d.dxf.get("dimtxsty") for d in doc.dimstyles}
print(json.dumps({"units": doc.header.get("$INSUNITS", 0), "styles": styles,
                  "dimstyles": dimstyles, "layers": layers}, ensure_ascii=False))
