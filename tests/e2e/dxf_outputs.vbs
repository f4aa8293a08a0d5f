' The extractions' outputs take whatever the variables held before, and DxfUpdate refuses its
' own work file however the path is spelt, leaving that file as it was.
Dim o, path, lines, a, count, r, old3(1, 1, 1), big(20, 5000), e, temp, work, folder, spellings, s, i, before

Set o = CreateObject("Tavolin.Body")
lines = Array("0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A", "0", "LINE", "8", "B", "0", "ENDSEC", "0", "EOF")

' The fs members take DXF and text files only: the work file is copied to and from one.
Sub WriteLines(file)
    Dim n, k, staged
    staged = gTempDir & "\staged.dxf"
    n = o.fsOpenWrite(staged)
    For k = 0 To UBound(lines)
        o.fsWriteLine n, lines(k)
    Next
    o.fsClose n
    If LCase(file) <> LCase(staged) Then gFso.CopyFile staged, file, True
End Sub

Function ReadAll(file)
    Dim n, t, staged
    staged = gTempDir & "\read.txt"
    gFso.CopyFile file, staged, True
    n = o.fsOpenRead(staged)
    t = ""
    Do While Not o.fsEOF(n)
        t = t & o.fsReadLine(n) & "/"
    Loop
    o.fsClose n
    ReadAll = t
End Function

path = gTempDir & "\outputs.dxf"
WriteLines path

' Nothing, an object, a 3-D array, an earlier large array: each output is simply replaced.
Set a = Nothing
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8", path)
CheckEq "after Nothing", r, True
CheckEq "after Nothing: rows", UBound(a, 2), 2
Set a = o
Set count = o
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8", path)
CheckEq "after an object", r, True
CheckEq "after an object: count", count, 2
CheckEq "after an object: value", a(1, 2), "B"
a = old3
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8", path)
CheckEq "after a 3-D array", r, True
CheckEq "after a 3-D array: dimensions", UBound(a, 1), 2
a = big
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8", path)
CheckEq "after a large array", r, True
CheckEq "after a large array: rows", UBound(a, 2), 2
CheckNoError "outputs"

' The work file under other spellings of its path.
temp = o.GetWindowsTemp()
work = temp & "Tavolin.tmp"
WriteLines work
before = ReadAll(work)
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8", work)
CheckEq "extract from the work file", r, True
a(1, 1) = "CHANGED"
folder = gFso.GetFileName(Left(temp, Len(temp) - 1))
spellings = Array(temp & ".\Tavolin.tmp", temp & "..\" & folder & "\Tavolin.tmp", UCase(work), _
    Replace(work, "\", "/"), LCase(temp) & "TAVOLIN.TMP")
For Each s In spellings
    On Error Resume Next
    r = o.DxfUpdate(a, s)
    e = Err.Number
    On Error GoTo 0
    CheckEq "refused: " & s, e, 55
    CheckEq "kept: " & s, ReadAll(work), before
Next

' Another file is updated, and the work file then holds the new content.
r = o.DxfUpdate(a, path)
CheckEq "update of another file", r, True
CheckEq "the file updated", ReadAll(path), "0/SECTION/2/ENTITIES/0/LINE/8/CHANGED/0/LINE/8/B/0/ENDSEC/0/EOF/"
CheckEq "the work file", ReadAll(work), ReadAll(path)

Finish
