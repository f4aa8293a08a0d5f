#!/usr/bin/env python3
"""Generates the C++ side of the automation interface from the IDL.

Outputs (into the given folder):
  body_members.inc   declarations of every member inside class tav::Body (portable types)
  com_shims.inc      the vtable methods of the COM object, converting arguments and calling Body
  member_names.inc   X(name) list of every member, in slot order
  pending_members.cpp  stubs for the members listed in the pending file
  identities.inc     the identifiers of the type library, the class, the interface and its
                     earlier versions, as C++ constants
"""
import re
import sys
from pathlib import Path

PORTABLE_IN = {
    "BSTR": "const std::u16string&",
    "VARIANT_BOOL": "bool",
    "long": "int32_t",
    "short": "int16_t",
    "double": "double",
    "float": "float",
    "VARIANT": "const Value&",
}
PORTABLE_RET = {
    "VARIANT_BOOL": "bool",
    "BSTR": "std::u16string",
    "long": "int32_t",
    "short": "int16_t",
    "double": "double",
    "float": "float",
    "VARIANT": "Value",
}
COM_TYPE = {
    "BSTR": "BSTR",
    "VARIANT_BOOL": "VARIANT_BOOL",
    "long": "LONG",
    "short": "SHORT",
    "double": "DOUBLE",
    "float": "FLOAT",
    "VARIANT": "VARIANT",
}
# How an [in] argument is converted to the portable type.
IN_CONV = {
    "BSTR": "com::from_bstr({0})",
    "VARIANT_BOOL": "({0} != VARIANT_FALSE)",
    "long": "static_cast<int32_t>({0})",
    "short": "static_cast<int16_t>({0})",
    "double": "static_cast<double>({0})",
    "float": "static_cast<float>({0})",
    "VARIANT": "com::from_variant({0})",
}
RET_CONV = {
    "VARIANT_BOOL": "*{0} = ({1}) ? VARIANT_TRUE : VARIANT_FALSE;",
    "BSTR": "*{0} = com::to_bstr({1});",
    "long": "*{0} = static_cast<LONG>({1});",
    "short": "*{0} = static_cast<SHORT>({1});",
    "double": "*{0} = static_cast<DOUBLE>({1});",
    "float": "*{0} = static_cast<FLOAT>({1});",
    "VARIANT": "com::to_variant({1}, {0});",
}


def split_top(text, sep=","):
    parts, depth, quote, cur = [], 0, False, ""
    for ch in text:
        if ch == '"':
            quote = not quote
        elif not quote and ch in "([":
            depth += 1
        elif not quote and ch in ")]":
            depth -= 1
        if ch == sep and depth == 0 and not quote:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


class Param:
    def __init__(self, text):
        m = re.match(r"\[(.*?)\]\s*(\w+)\s*(\*?)\s*(\w+)$", text, re.S)
        if not m:
            raise SystemExit("cannot parse parameter: " + text)
        attrs = [a.strip() for a in split_top(m.group(1))]
        self.attrs = attrs
        self.type = m.group(2)
        self.pointer = m.group(3) == "*"
        self.name = m.group(4)
        self.retval = "retval" in attrs
        self.out = "out" in attrs
        if self.type not in COM_TYPE:
            raise SystemExit("unsupported type %s in %s" % (self.type, text))
        if self.pointer and not self.retval and self.type != "VARIANT":
            raise SystemExit("by-reference parameters must be VARIANT*: " + text)


class Member:
    def __init__(self, attrs, name, params):
        self.attrs = attrs
        self.name = name
        self.params = [Param(p) for p in params]
        self.kind = "propget" if "propget" in attrs else "propput" if "propput" in attrs else "method"
        self.dispid = next(a for a in attrs if a.startswith("id("))[3:-1]

    @property
    def cpp_name(self):
        if self.kind == "propget":
            return "get_" + self.name
        if self.kind == "propput":
            return "put_" + self.name
        return self.name

    @property
    def ret(self):
        r = [p for p in self.params if p.retval]
        return r[0] if r else None

    @property
    def args(self):
        return [p for p in self.params if not p.retval]


def parse(idl):
    body = re.search(r"interface\s+_Body\s*:\s*IDispatch\s*\{(.*?)\n\s*\};", idl, re.S).group(1)
    body = re.sub(r"//[^\n]*", "", body)
    members = []
    for stmt in body.split(";"):
        stmt = stmt.strip()
        if not stmt:
            continue
        m = re.match(r"\[(.*?)\]\s*HRESULT\s+(\w+)\s*\((.*)\)$", stmt, re.S)
        if not m:
            raise SystemExit("cannot parse member: " + stmt)
        attrs = split_top(m.group(1))
        params = split_top(m.group(3)) if m.group(3).strip() else []
        members.append(Member(attrs, m.group(2), params))
    return members


def portable_decl(m):
    ret = PORTABLE_RET[m.ret.type] if m.ret else "void"
    args = []
    for p in m.args:
        args.append(("RefArg& " if p.pointer else PORTABLE_IN[p.type] + " ") + p.name)
    return "%s %s(%s)" % (ret, m.cpp_name, ", ".join(args))


def shim(m):
    com_args = []
    for p in m.params:
        com_args.append("%s%s %s" % (COM_TYPE[p.type], "*" if p.pointer else "", p.name))
    lines = ["HRESULT STDMETHODCALLTYPE %s(%s) override {" % (m.cpp_name, ", ".join(com_args))]
    if m.ret:
        lines.append("    if (!%s) return E_POINTER;" % m.ret.name)
    lines.append('    return invoke(u"%s", [&]() {' % m.name)
    call_args = []
    for p in m.args:
        if p.pointer:
            lines.append("        com::RefBinding ref_%s(%s);" % (p.name, p.name))
            call_args.append("ref_%s.arg" % p.name)
        else:
            call_args.append(IN_CONV[p.type].format(p.name))
    call = "body_.%s(%s)" % (m.cpp_name, ", ".join(call_args))
    if m.ret:
        lines.append("        auto result_value = %s;" % call)
    else:
        lines.append("        %s;" % call)
    for p in m.args:
        if p.pointer:
            lines.append("        ref_%s.commit();" % p.name)
    if m.ret:
        lines.append("        " + RET_CONV[m.ret.type].format(m.ret.name, "result_value"))
    lines.append("    });")
    lines.append("}")
    return "\n".join(lines)


def stub(m):
    ret = PORTABLE_RET[m.ret.type] if m.ret else "void"
    args = ", ".join(("RefArg&" if p.pointer else PORTABLE_IN[p.type]) for p in m.args)
    return '%s Body::%s(%s) {\n    throw NotAvailable(u"%s");\n}\n' % (ret, m.cpp_name, args, m.name)


def guid_initializer(text):
    """{0x...., 0x...., 0x...., {0x.., ...}} from 8-4-4-4-12 hexadecimal text."""
    t = text.replace("-", "")
    if not re.fullmatch(r"[0-9A-Fa-f]{32}", t):
        raise SystemExit("malformed identifier: " + text)
    tail = ", ".join("0x" + t[16 + 2 * i:18 + 2 * i].upper() for i in range(8))
    return "{0x%s, 0x%s, 0x%s, {%s}}" % (t[0:8].upper(), t[8:12].upper(), t[12:16].upper(), tail)


def identities(idl):
    """The identifiers as the IDL states them, in the order the object needs them."""
    def one(pattern):
        m = re.search(pattern, idl, re.S)
        if not m:
            raise SystemExit("identifier not found: " + pattern)
        return m.group(1)
    attrs = r"\[[^\]]*?uuid\(([0-9A-Fa-f-]+)\)[^\]]*\]\s*"
    libid = one(attrs + r"library\s+Tavolin\b")
    iid = one(attrs + r"interface\s+_Body\s*:")
    clsid = one(attrs + r"coclass\s+Body\b")
    earlier = re.findall(r"typedef\s*\[[^\]]*?uuid\(([0-9A-Fa-f-]+)\)[^\]]*\]\s*_Body\s+Body___v(\d+)\s*;", idl)
    earlier = [g for g, _ in sorted(earlier, key=lambda e: int(e[1]))]
    lines = ["const GUID kLibId = %s;" % guid_initializer(libid),
             "const CLSID kClsidBody = %s;" % guid_initializer(clsid),
             "const IID kIidBody = %s;" % guid_initializer(iid),
             "const IID kEarlierIidsBody[%d] = {" % len(earlier)]
    lines += ["    %s," % guid_initializer(g) for g in earlier]
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    idl_path, out_dir, pending_path = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    idl = Path(idl_path).read_text(encoding="utf-8")
    members = parse(idl)
    out_dir.mkdir(parents=True, exist_ok=True)
    header = "// Generated from the IDL by tools/gen_members.py; do not edit.\n"
    (out_dir / "body_members.inc").write_text(
        header + "".join("%s;\n" % portable_decl(m) for m in members), encoding="utf-8")
    (out_dir / "com_shims.inc").write_text(
        header + "\n".join(shim(m) for m in members) + "\n", encoding="utf-8")
    (out_dir / "identities.inc").write_text(header + identities(idl), encoding="utf-8")
    names = []
    for m in members:
        if m.name not in names:
            names.append(m.name)
    (out_dir / "member_names.inc").write_text(
        header + "".join("TAV_MEMBER(%s)\n" % n for n in names), encoding="utf-8")
    pending = set()
    for line in Path(pending_path).read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            pending.add(line)
    known = {m.cpp_name for m in members}
    unknown = pending - known
    if unknown:
        raise SystemExit("pending list names unknown members: " + ", ".join(sorted(unknown)))
    stubs = [stub(m) for m in members if m.cpp_name in pending]
    (out_dir / "pending_members.cpp").write_text(
        header + '#include "automation/body.h"\n#include "automation/errors.h"\n\nnamespace tav {\n\n'
        + "\n".join(stubs) + "\n}  // namespace tav\n", encoding="utf-8")
    print("members: %d, pending: %d" % (len(members), len(stubs)))


if __name__ == "__main__":
    main()
