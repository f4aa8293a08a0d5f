#!/usr/bin/env python3
"""Writes the member reference and the type library's help strings from one member table.

Sources: docs/reference/members.tsv (what each member does, in Japanese and English, its error
codes and an example), src/com/Tavolin.idl (parameters, defaults, results) and the error table
of src/automation/errors.cpp (the exact texts of the codes).

Outputs: docs/members.md, and the helpstring attributes of the class, the interface and every
member in src/com/Tavolin.idl (the rest of the IDL is left as it is).

  gen_reference.py          rewrite both outputs
  gen_reference.py --check  change nothing; fail when an output is stale, a member of the IDL has
                            no row (or a row names no member), or a row's state disagrees with
                            src/automation/pending_members.txt
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import gen_members  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "docs/reference/members.tsv"
IDL = ROOT / "src/com/Tavolin.idl"
ERRORS_H = ROOT / "src/automation/errors.h"
ERRORS_CPP = ROOT / "src/automation/errors.cpp"
PENDING = ROOT / "src/automation/pending_members.txt"
REFERENCE = ROOT / "docs/members.md"
PAGES_EN = ROOT / "docs/members"
PAGES_JA = ROOT / "docs/ja/members"

# Rows that describe the class and the interface rather than a member.
CLASS_ROW, INTERFACE_ROW = "Body", "_Body"
ERROR_BASE = 0x80040000  # vbObjectError

TYPES = {"BSTR": "String", "VARIANT_BOOL": "Boolean", "long": "Long", "short": "Integer",
         "double": "Double", "float": "Single", "VARIANT": "Variant"}
FAMILIES = [
    ("ac", "CADアプリケーションの操作", "Operations on the CAD application"),
    ("dl", "ダイアログビルダー", "Dialog builder"),
    ("fs", "テキストファイルとフォルダ", "Text files and folders"),
    ("sh", "シェルとファイルダイアログ", "Shell and file dialogs"),
    ("Dxf", "DXFファイル", "DXF files"),
    ("Calc", "幾何計算", "Geometry"),
    ("vb", "変換、キー操作、メッセージ処理", "Conversions, keystrokes and message processing"),
    ("Err", "エラー状態", "Error state"),
    ("", "オブジェクト、ウィンドウ、その他", "Object, windows and other members"),
]


class Row:
    def __init__(self, line_no, fields):
        if len(fields) != 6:
            raise SystemExit("%s:%d: expected 6 tab-separated columns, found %d"
                             % (TABLE.name, line_no, len(fields)))
        self.line_no = line_no
        self.name, self.state, errors, self.ja, self.en, self.example = (f.strip() for f in fields)
        if self.state not in ("built", "pending"):
            raise SystemExit("%s:%d: state must be built or pending" % (TABLE.name, line_no))
        # The help string travels inside the IDL: gen_members splits members at ";" and takes
        # attributes up to the first "]"; widl keeps only ASCII text intact.
        if re.search(r'[";\]\\]', self.en) or not self.en.isascii():
            raise SystemExit("%s:%d: the English line must be ASCII without \" ; ] or backslash"
                             % (TABLE.name, line_no))
        self.errors = []  # (code, detail or None)
        if errors != "-":
            for item in errors.split("|"):
                code, _, detail = item.partition("=")
                if not re.fullmatch(r"\d{4}", code):
                    raise SystemExit("%s:%d: malformed error code %r" % (TABLE.name, line_no, code))
                self.errors.append((int(code), detail or None))


def read_table():
    rows = {}
    for n, line in enumerate(TABLE.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        row = Row(n, line.split("\t"))
        if row.name in rows:
            raise SystemExit("%s:%d: %s has two rows" % (TABLE.name, n, row.name))
        rows[row.name] = row
    return rows


def read_error_table():
    """code -> exact description, as the library's own error table states it."""
    codes = dict(re.findall(r"(kErr\w+)\s*=\s*(\d+)", ERRORS_H.read_text(encoding="utf-8")))
    texts = re.findall(r'case\s+(kErr\w+):\s*return\s+u"([^"]*)"', ERRORS_CPP.read_text(encoding="utf-8"))
    table = {int(codes[name]): text for name, text in texts}
    if not table:
        raise SystemExit("no error table found in " + str(ERRORS_CPP))
    return table


def read_pending():
    names = set()
    for line in PENDING.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            names.add(line)
    return names


def default_of(p):
    d = next((a for a in p.attrs if a.startswith("defaultvalue(")), None)
    if d is None:
        return None
    value = d[len("defaultvalue("):-1]
    if p.type == "VARIANT_BOOL":
        value = "True" if value == "-1" else "False"
    return value


def describe(p):
    text = ("ByRef " if p.pointer else "") + p.name + " As " + TYPES[p.type]
    default = default_of(p)
    if default is not None:
        text += " = " + default
    if "optional" in p.attrs:
        text = "[" + text + "]"
    return text


def result_lines(members, row):
    """The result in Japanese and English, from the IDL's result type and the row's codes."""
    rets = [m.ret for m in members if m.ret]
    kinds = {m.kind for m in members}
    if kinds <= {"propget", "propput"}:
        t = TYPES[rets[0].type] if rets else TYPES[members[0].args[0].type]
        access = {"propget": ("読み取り", "read"), "propput": ("書き込み", "write")}
        ja = "プロパティ（%s）、%s" % ("・".join(access[k][0] for k in sorted(kinds)), t)
        en = "Property (%s), %s" % (" and ".join(access[k][1] for k in sorted(kinds)), t)
        return ja, en
    if not rets:
        ja, en = "なし", "None"
    elif rets[0].type == "VARIANT_BOOL" and row.errors:
        ja, en = "成功で True、失敗で False", "True on success, False on failure"
    else:
        ja = en = TYPES[rets[0].type]
    if row.errors:
        ja += "。失敗するとエラー状態（ErrNumber、ErrSource、ErrDescription、ErrDetail）を設定し、成功するとクリアします。"
        en += "; a failure sets the error state (ErrNumber, ErrSource, ErrDescription, ErrDetail), a success clears it."
    else:
        ja += "。エラー状態は設定しません。"
        en += "; sets no error code of its own."
    return ja, en


def behaviour_pages():
    """member name -> the page of docs/members/ that describes it: the page whose headings name it,
    else the page that names it most often."""
    headings, mentions = {}, {}
    for page in sorted(PAGES_EN.glob("*.md")):
        text = page.read_text(encoding="utf-8")
        for line in text.splitlines():
            if line.startswith("#"):
                for name in re.findall(r"\b\w+\b", line):
                    headings.setdefault(name, page.name)
        for name in re.findall(r"`(\w+)", text):
            mentions.setdefault(name, {}).setdefault(page.name, 0)
            mentions[name][page.name] += 1
    pages = {name: max(counts, key=lambda p: (counts[p], p)) for name, counts in mentions.items()}
    pages.update(headings)
    return pages


def page_problems(names):
    """The Japanese behaviour pages against the English ones: one page for each, the same headings
    in the same order (by level), and every member the English page names named in the Japanese one."""
    problems = []
    member = re.compile(r"\b(%s)\b" % "|".join(sorted(names, key=len, reverse=True)))
    for en in sorted(PAGES_EN.glob("*.md")):
        ja = PAGES_JA / en.name
        if not ja.exists():
            problems.append("%s: no Japanese page %s" % (en.name, ja.relative_to(ROOT)))
            continue
        en_text, ja_text = en.read_text(encoding="utf-8"), ja.read_text(encoding="utf-8")

        def levels(text):
            return [len(line) - len(line.lstrip("#")) for line in text.splitlines()
                    if line.startswith("#") and not line.startswith("#!")]
        if levels(en_text) != levels(ja_text):
            problems.append("%s: the Japanese page's headings differ from the English page's" % en.name)
        missing = sorted(set(member.findall(en_text)) - set(member.findall(ja_text)))
        if missing:
            problems.append("%s: members named in English only: %s" % (en.name, ", ".join(missing)))
    problems += ["%s: Japanese page without an English one" % ja.name
                 for ja in sorted(PAGES_JA.glob("*.md")) if not (PAGES_EN / ja.name).exists()]
    return problems


def reference(rows, members, errors):
    pages = behaviour_pages()
    by_name = {}
    for m in members:
        by_name.setdefault(m.name, []).append(m)
    comments = {}
    for line in IDL.read_text(encoding="utf-8").splitlines():
        c = re.search(r"HRESULT\s+(\w+)\(.*//\s*(.*)$", line)
        if c:
            comments[c.group(1)] = c.group(2).strip()
    out = ["# メンバーリファレンス / Member reference", "",
           "このファイルは `docs/reference/members.tsv` から `tools/gen_reference.py` で生成されます。"
           "編集しないでください。 / Generated from `docs/reference/members.tsv` by "
           "`tools/gen_reference.py`; do not edit.", "",
           "`Tavolin.Body` のすべてのメンバーをインターフェースの順に示します。角かっこ [ ] の引数は省略でき、"
           "= の後が既定値です。`ByRef` の引数に結果が返ります。各機能の詳しい動作は `docs/ja/members/` を参照してください。",
           "",
           "Every member of `Tavolin.Body`, in the order of the interface. Parameters in brackets are "
           "optional, with their default after =; `ByRef` parameters receive results. The behaviour "
           "of each family in detail: `docs/members/` (English), `docs/ja/members/` (Japanese).", "",
           "## エラーコード / Error codes", "",
           "スクリプトが受け取る番号は vbObjectError + コード（&H80040000 + コード）です。 / "
           "The number a script sees is vbObjectError + code (&H80040000 + code).", "",
           "| コード / code | ErrNumber | ErrNumber (hex) | ErrDescription |", "|---|---|---|---|"]
    for code in sorted(errors):
        number = ERROR_BASE + code
        out.append("| %d | %d | &H%08X | %s |" % (code, number - (1 << 32), number, errors[code]))
    out += ["",
            "CADアプリケーションと話すメンバーの1001と1002は、接続の確認（`Connect`）が失敗したときのもので、"
            "`ErrSource` は `acGetPrompt->Connect` のようになります。1099の `ErrDetail` は \"[VbErrNo.\" 番号 \"]\" "
            "説明 です。詳細の中の 区切り（見つからなかった区切り）、パス、VarName、LayerName は実際の値に置き換わります。 / For the members that talk to the CAD application, "
            "1001 and 1002 come from the connection check (`Connect`), and `ErrSource` reads like "
            "`acGetPrompt->Connect`. Code 1099's `ErrDetail` reads \"[VbErrNo.\" number \"]\" description. "
            "In the details, 区切り (the delimiter that was not found), パス (the path), VarName and LayerName "
            "stand for the actual values.", ""]
    seen = set()
    for prefix, title_ja, title_en in FAMILIES:
        names = [n for n in by_name if n not in seen and n.startswith(prefix)]
        if not names:
            continue
        out += ["## %s / %s" % (title_ja, title_en), ""]
        for name in names:
            seen.add(name)
            row, ms = rows[name], by_name[name]
            params = next((m.args for m in ms if m.kind != "propput"), ms[0].args)
            signature = ", ".join(describe(p) for p in params) if ms[0].kind != "propput" or len(ms) == 1 else ""
            heading = "### `%s`" % name
            if row.state == "pending":
                heading += " （未実装 / not in this build yet）"
            res_ja, res_en = result_lines(ms, row)
            out += [heading, "", "| | 日本語 | English |", "|---|---|---|",
                    "| 説明 / What | %s | %s |" % (row.ja, row.en),
                    "| 結果 / Result | %s | %s |" % (res_ja, res_en), ""]
            if signature:
                out += ["引数 / Parameters: `%s(%s)`" % (name, signature), ""]
            if name in pages:
                out += ["詳しい動作: [ja/members/%s](ja/members/%s) / Behaviour: [members/%s](members/%s)"
                        % (pages[name], pages[name], pages[name], pages[name]), ""]
            if name in comments and ms[0].kind == "method":
                out += ["既定値 / Defaults: %s" % comments[name], ""]
            if row.errors:
                out += ["| コード / code | ErrNumber | ErrDescription | ErrDetail |", "|---|---|---|---|"]
                for code, detail in row.errors:
                    number = ERROR_BASE + code - (1 << 32)
                    detail_text = detail or ("\"[VbErrNo.\" ... \"]\" ..." if code == 1099 else "")
                    out.append("| %d | %d (vbObjectError + %d) | %s | %s |"
                               % (code, number, code, errors[code], detail_text))
                out.append("")
            out += ["```vb", row.example, "```", ""]
    return "\n".join(out)


def with_help_strings(idl, rows):
    """The IDL text with the help string of every row set on its declaration."""
    def set_help(attrs, text):
        kept = [a for a in gen_members.split_top(attrs) if not a.startswith("helpstring(")]
        return ", ".join(kept + ['helpstring("%s")' % text])

    def member(m):
        row = rows.get(m.group(4))
        if row is None:
            return m.group(0)
        return m.group(1) + set_help(m.group(2), row.en) + m.group(3)
    idl = re.sub(r"^(\s*\[)([^\]\n]*)(\]\s*HRESULT\s+(\w+)\s*\()", member, idl, flags=re.M)
    for keyword, name in (("interface _Body :", INTERFACE_ROW), ("coclass Body", CLASS_ROW)):
        pattern = r"(\[)([^\]]*)(\]\s*" + re.escape(keyword).replace(r"\ ", r"\s+") + ")"
        idl, count = re.subn(pattern, lambda m: m.group(1) + set_help(m.group(2), rows[name].en) + m.group(3),
                             idl, count=1)
        if count != 1:
            raise SystemExit("declaration not found in the IDL: " + keyword)
    return idl


def main():
    check = "--check" in sys.argv[1:]
    rows = read_table()
    idl = IDL.read_text(encoding="utf-8")
    members = gen_members.parse(idl)
    errors = read_error_table()
    problems = []

    names = []
    for m in members:
        if m.name not in names:
            names.append(m.name)
    for special in (CLASS_ROW, INTERFACE_ROW):
        if special not in rows:
            problems.append("no row for %s" % special)
    problems += ["%s: member of the IDL without a row in %s" % (n, TABLE.name) for n in names if n not in rows]
    problems += ["%s: row of %s names no member of the IDL" % (n, TABLE.name)
                 for n in rows if n not in names and n not in (CLASS_ROW, INTERFACE_ROW)]
    for row in rows.values():
        problems += ["%s: error code %d is not in the error table" % (row.name, c)
                     for c, _ in row.errors if c not in errors]
    problems += page_problems(names)
    pending = read_pending()
    for n in names:
        if n not in rows:
            continue
        parts = {m.cpp_name for m in members if m.name == n}
        is_pending = bool(parts & pending)
        if rows[n].state == "built" and is_pending:
            problems.append("%s: marked built but listed in pending_members.txt (line %d of %s)"
                            % (n, rows[n].line_no, TABLE.name))
        if rows[n].state == "pending" and not is_pending:
            problems.append("%s: marked pending but not listed in pending_members.txt: mark it built "
                            "(line %d of %s)" % (n, rows[n].line_no, TABLE.name))
    if problems:
        raise SystemExit("\n".join(problems))

    outputs = {IDL: with_help_strings(idl, rows), REFERENCE: reference(rows, members, errors)}
    # The rewritten IDL must still describe the same interface.
    again = gen_members.parse(outputs[IDL])
    if [(m.name, m.kind, m.dispid, len(m.params)) for m in again] != \
            [(m.name, m.kind, m.dispid, len(m.params)) for m in members]:
        raise SystemExit("help strings would change the interface")
    stale = [p for p, text in outputs.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
    if check:
        if stale:
            raise SystemExit("out of date (run tools/gen_reference.py): "
                             + ", ".join(str(p.relative_to(ROOT)) for p in stale))
        print("reference: %d members documented, %d pending" % (len(names), sum(
            1 for n in names if rows[n].state == "pending")))
        return
    for p in stale:
        p.write_text(outputs[p], encoding="utf-8")
        print("wrote", p.relative_to(ROOT))


if __name__ == "__main__":
    main()
