' An extract array read, changed by the script and written back with DxfUpdate.
Dim o, path, n, lines, i, count, a, r, text

Set o = CreateObject("Tavolin.Body")
path = gTempDir & "\drawing.dxf"
lines = Array("0", "SECTION", "2", "ENTITIES", _
    "0", "LINE", "8", "壁", "10", "1.0", "20", "2.0", _
    "0", "CIRCLE", "8", "0", "10", "5.0", "20", "6.0", "40", "3.0", _
    "0", "LINE", "8", "Axis", "10", "7.5", "20", "8.5", _
    "0", "ENDSEC", "0", "EOF")
n = o.fsOpenWrite(path)
For i = 0 To UBound(lines)
    o.fsWriteLine n, lines(i)
Next
o.fsClose n

r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8|10|20", path)
CheckEq "extract", r, True
CheckNoError "extract"
CheckEq "count", count, 2
CheckType "count", count, "Long"
CheckEq "columns from -n", LBound(a, 1), -3
CheckEq "columns to n+1", UBound(a, 1), 4
CheckEq "rows", UBound(a, 2), 2
CheckEq "kind tag", a(0, 0), "DxfExtract"
CheckEq "header", a(2, 0), "10"
CheckEq "name", a(0, 1), "LINE"
CheckEq "layer in code page 932", a(1, 1), "壁"
CheckEq "value", a(2, 2), "7.5"
CheckEq "value line", a(-2, 2), 28
CheckType "value line", a(-2, 2), "Long"
CheckEq "object line", a(4, 2), 23

' The script changes two cells and hands the array back.
a(2, 1) = "100.5"
a(1, 2) = "新しい画層"
r = o.DxfUpdate(a, path)
CheckEq "update", r, True
CheckNoError "update"
n = o.fsOpenRead(path)
text = ""
Do While Not o.fsEOF(n)
    text = text & o.fsReadLine(n) & "/"
Loop
o.fsClose n
CheckEq "file after the update", text, _
    "0/SECTION/2/ENTITIES/0/LINE/8/壁/10/100.5/20/2.0/0/CIRCLE/8/0/10/5.0/20/6.0/40/3.0/" & _
    "0/LINE/8/新しい画層/10/7.5/20/8.5/0/ENDSEC/0/EOF/"

' A missing section fails with its detail and closes every open file.
n = o.fsOpenWrite(gTempDir & "\other.txt")
r = o.DxfExtract(count, a, "BLOCKS", "", "*", "8", path)
CheckEq "missing section", r, False
CheckEq "missing section code", o.ErrNumber, -2147220500
CheckEq "missing section detail", o.ErrDetail, "セクションが見つかりませんでした。"
CheckEq "missing section source", o.ErrSource, "DxfExtract"
CheckEq "missing section count", count, 0
CheckEq "files closed", o.fsWriteLine(n, "x"), False
CheckNoError "missing section"

Finish
