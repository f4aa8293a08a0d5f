#!/usr/bin/env python3
"""Writes docs/members.md, the list of every member with its parameters, from the IDL."""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import gen_members  # noqa: E402

TYPES = {"BSTR": "String", "VARIANT_BOOL": "Boolean", "long": "Long", "short": "Integer",
         "double": "Double", "float": "Single", "VARIANT": "Variant"}
FAMILIES = [
    ("ac", "Operations on the CAD application"),
    ("dl", "Dialog builder"),
    ("fs", "Text files and folders"),
    ("sh", "Shell and file dialogs"),
    ("Dxf", "DXF files"),
    ("Calc", "Geometry"),
    ("vb", "Conversions, keystrokes and message processing"),
    ("Err", "Error state"),
    ("", "Object, windows and other members"),
]


def describe(p):
    t = TYPES[p.type]
    attrs = p.attrs
    text = ("ByRef " if p.pointer else "") + p.name + " As " + t
    default = next((a for a in attrs if a.startswith("defaultvalue(")), None)
    if default:
        value = default[len("defaultvalue("):-1]
        if p.type == "VARIANT_BOOL":
            value = "True" if value == "-1" else "False"
        text += " = " + value
    if "optional" in attrs:
        text = "[" + text + "]"
    return text


def main():
    root = Path(__file__).resolve().parent.parent
    idl = (root / "src/com/Tavolin.idl").read_text(encoding="utf-8")
    comments = {}
    for line in idl.splitlines():
        m = re.search(r"HRESULT\s+(\w+)\(.*//\s*(.*)$", line)
        if m:
            comments[m.group(1)] = m.group(2).strip()
    members = gen_members.parse(idl)
    out = ["# Member reference", "",
           "Every member of `Tavolin.Body` with its parameters, in the order of the interface. "
           "Optional parameters are in brackets with their default; `ByRef` parameters receive results. "
           "Behaviour of each family: see the files in `docs/members/`.", ""]
    seen = set()
    for prefix, title in FAMILIES:
        rows = []
        for m in members:
            key = (m.name, m.kind)
            if key in seen:
                continue
            if prefix and not m.name.startswith(prefix):
                continue
            seen.add(key)
            kind = {"propget": "property (read)", "propput": "property (write)", "method": "method"}[m.kind]
            params = ", ".join(describe(p) for p in m.args)
            result = TYPES[m.ret.type] if m.ret else ""
            note = comments.get(m.name, "") if m.kind == "method" else ""
            rows.append("| `%s` | %s | %s | %s | %s |" % (m.name, kind, params, result, note))
        if rows:
            out += ["## " + title, "", "| member | kind | parameters | result | note |",
                    "|---|---|---|---|---|"] + rows + [""]
    (root / "docs/members.md").write_text("\n".join(out), encoding="utf-8")


if __name__ == "__main__":
    main()
