' Drafting operations from a script: the user (cadsim's scenario) picks a point, a distance, an
' area and a rectangle; the script reads and sets variables, draws, and then checks the drawing
' in cadsim's model dump.
Dim o, cad, scen, dumpPath, f, r, x, y, z, cancel, d, a, p, t, x1, y1, x2, y2, v, ed, dump

Set o = CreateObject("Tavolin.Body")
CheckNoError "create"

' The user's answers, in order: the point, the distance, the area, the rectangle.
scen = gTempDir & "\answers.txt"
Set f = gFso.CreateTextFile(scen, True)
f.WriteLine "point 10.5,-3.25"
f.WriteLine "point 0,0"
f.WriteLine "point 4,3"
f.WriteLine "point 0,0"
f.WriteLine "point 4,0"
f.WriteLine "point 4,3"
f.WriteLine "enter"
f.WriteLine "point 10,5"
f.WriteLine "corner 2,8"
f.Close
dumpPath = gTempDir & "\model.txt"
Set cad = StartCadsim(o, "--hidden --think 0 --scenario """ & scen & """ --dump """ & dumpPath & """")
CheckEq "connected", o.MainWindowProcessID, cad.ProcessID

Function ModelDump()
    Dim fd
    ModelDump = ""
    Pause 200
    If Not gFso.FileExists(dumpPath) Then Exit Function
    Set fd = gFso.OpenTextFile(dumpPath, 1, False, 0)
    ModelDump = fd.ReadAll
    fd.Close
End Function

Sub CheckFact(name, fact)
    Check name & " (" & fact & ")", InStr(dump, fact) > 0
End Sub

' A point: variants receive doubles; the precision and the status line are put back.
r = o.acGetPoint("Pick a point", "", x, y, z, cancel)
CheckEq "point", r, True
CheckEq "point X", x, 10.5
CheckEq "point Y", y, -3.25
CheckEq "point Z", z, 0
CheckType "point X", x, "Double"
CheckEq "point not cancelled", cancel, False
CheckType "point cancel flag", cancel, "Boolean"

' A distance with only the length and the deltas wanted: the others are left out.
r = o.acGetDist(, , d, , , x, y)
CheckEq "distance", r, True
CheckEq "distance length", d, 5
CheckEq "distance dx", x, 4
CheckEq "distance dy", y, 3

' An area without a total: the total is the area.
r = o.acGetArea("", a, p, t)
CheckEq "area", r, True
CheckEq "area value", a, 6
CheckEq "area perimeter", p, 12
CheckEq "area total", t, 6

' A rectangle dragged from right to left, ordered so that X1 is the left edge.
r = o.acGetRect("First corner|Second corner", "", "", x1, y1, x2, y2, 1, 0)
CheckEq "rect", r, True
CheckEq "rect X1", x1, 2
CheckEq "rect Y1", y1, 5
CheckEq "rect X2", x2, 10
CheckEq "rect Y2", y2, 8
CheckType "rect X1", x1, "Single"

' System variables and environment.
r = o.acGetVar("LUPREC", v)
CheckEq "LUPREC put back", v, "4"
CheckType "LUPREC", v, "String"
r = o.acSetVar("TEXTSIZE", "3.5")
CheckEq "set TEXTSIZE", r, True
r = o.acGetVar("textsize", v)
CheckEq "TEXTSIZE", v, "3.5000"
r = o.acGetVar("NOSUCH", v)
CheckEq "nonexistent", r, False
CheckEq "nonexistent number", o.ErrNumber, -2147220500
CheckEq "nonexistent trail", o.ErrSource, "acGetVar"
CheckEq "nonexistent detail", o.ErrDetail, "システム変数「NOSUCH」は存在しません。"
r = o.acSetEnv("Tavolin", "e2e")
r = o.acGetEnv("Tavolin", v)
CheckEq "environment", v, "e2e"

' Product year and edition.
r = o.acGetAcadVer(v, ed)
CheckEq "version", r, True
CheckEq "year", v, "2004"
CheckEq "edition", ed, "R"

' A message with a line break is refused before anything is typed.
r = o.acGetPoint("two" & vbCrLf & "lines", "", x, y)
CheckEq "bad message", r, False
CheckEq "bad message number", o.ErrNumber, -2147220405
CheckEq "bad message trail", o.ErrSource, "acGetPoint"

' Drawing by typing.
CheckEq "line", o.acLine(0, 0, 10.5, -2), True
CheckEq "circle", o.acCircle(1, 2, 2.5), True
CheckEq "rectangle", o.acRect(20, 20, 24, 23, True), True
CheckEq "four lines", o.acRect(30, 30, 31, 32), True
CheckEq "text", o.acText("L", 5, 6, 2, 0, "Tavolin"), True
r = o.acGetTextHeight(v)
CheckEq "text height", v, "0.0000"
CheckEq "check text height", o.acCheckTextHeight(), True
CheckNoError "operations"

dump = ModelDump()
CheckFact "line", "LINE layer=0 color=BYLAYER ltype=ByLayer lw=-1 from=0,0,0 to=10.5,-2,0"
CheckFact "circle", "center=1,2,0 radius=2.5"
CheckFact "polyline", "closed=1 points=20,20,0;24,20,0;24,23,0;20,23,0"
CheckFact "side 1", "from=30,30,0 to=31,30,0"
CheckFact "side 4", "from=30,32,0 to=30,30,0"
CheckFact "text", "at=5,6,0 height=2 rotation=0 justify=L style=Standard text=Tavolin"
CheckFact "precision", "var LUPREC=4" & vbLf
CheckFact "colour", "var CECOLOR=BYLAYER" & vbLf
CheckFact "status line", "var MODEMACRO=" & vbLf
CheckFact "environment", "env TAVOLIN=e2e"
' The rubber band of the rectangle input was erased again: one polyline only.
Check "one polyline", InStr(InStr(dump, "LWPOLYLINE") + 1, dump, "LWPOLYLINE") = 0

StopCadsim cad
r = o.acGetVar("LUPREC", v)
CheckEq "after close", r, False
CheckEq "after close trail", o.ErrSource, "acGetVar->Connect"

Finish
