' A tour of Tavolin against cadsim: connect, type on the command line, let the user pick and
' measure, draw, make a layer, select, send objects out as DXF, change them in the extract array
' and bring them back, drive the CAD application's own dialogs, ask for a value, and show a
' dialog of our own with a picture of the drawing.
'
' Start cadsim with the user that ships beside this script, then run the tour:
'   cadsim.exe --scenario tour-scenario.txt
'   cscript //nologo tour.vbs [/tools:FOLDER] [/shots:FOLDER]
' /tools: the folder of boxwatch.exe and dlgplay.exe, helpers that play the user on the value
'         dialog and on the built dialog from another process (without them those steps are
'         shown briefly or skipped, with a note).
' /shots: a folder watched by a screenshot taker (scripts/main.sh runs one): the tour leaves
'         NAME.shot there and the taker saves NAME.png.
' The file is saved in Shift-JIS (code page 932), as the script host reads it on a Japanese
' system; its only Japanese text is the object type of the quick select.
Option Explicit
Dim cad, fso, shell, tools, shots, r, index, x, y, z, cancel, d, dx, dy, area, perimeter, total
Dim n, count, a, i, path, layerCount, name, visible, frozen, locked, text, v, ev, evValue, evIndex
Dim picture, circleType, started, waited

Set fso = CreateObject("Scripting.FileSystemObject")
Set shell = CreateObject("WScript.Shell")
tools = ""
shots = ""
For i = 0 To WScript.Arguments.Count - 1          ' (not every script host has Arguments.Named)
    If LCase(Left(WScript.Arguments(i), 7)) = "/tools:" Then tools = Mid(WScript.Arguments(i), 8)
    If LCase(Left(WScript.Arguments(i), 7)) = "/shots:" Then shots = Mid(WScript.Arguments(i), 8)
Next
started = Timer

Sub Say(line)
    WScript.Echo line
End Sub

Sub Heading(title)
    WScript.Echo ""
    WScript.Echo "== " & title
End Sub

' Asks the screenshot taker for a picture of the screen after delayMs; waits for it when told to.
Sub Shot(shotName, delayMs, waitForIt)
    Dim f, waited
    If shots = "" Then Exit Sub
    Set f = fso.CreateTextFile(shots & "\" & shotName & ".tmp", True)
    f.WriteLine delayMs
    f.Close
    fso.MoveFile shots & "\" & shotName & ".tmp", shots & "\" & shotName & ".shot"
    If Not waitForIt Then Exit Sub
    waited = 0
    Do While Not fso.FileExists(shots & "\" & shotName & ".png") And waited < 15000
        cad.Wait 100                    ' the library's wait keeps window messages flowing
        waited = waited + 100
    Loop
    If fso.FileExists(shots & "\" & shotName & ".png") Then Say "  (screenshot " & shotName & ".png)"
End Sub

Function HasTool(exe)
    HasTool = tools <> "" And fso.FileExists(tools & "\" & exe)
End Function

Sub Fail(what)
    Say "  " & what & " failed: " & cad.ErrNumber & " " & cad.ErrSource & " " & cad.ErrDetail
End Sub

Set cad = CreateObject("Tavolin.Body")
cad.CommandTimeOut = 20000

Heading "connect"
If Not cad.Connect() Then
    Say "  no CAD application found (" & cad.ErrNumber & "); start cadsim.exe first"
    WScript.Quit 1
End If
Say "  connected to """ & cad.MainWindowTitle & """, process " & cad.MainWindowProcessID
If cad.acGetAcadVer(v) Then Say "  product year " & v

Heading "type on the command line"
' Start LINE, wait for its first prompt (any prompt ending in a colon and a blank), answer it.
If cad.acSendCommand("_LINE ", "*: ", index, False) Then
    cad.acPostCommand "0,0 100,0 100,50 0,0 "
    cad.acPostEnter
    cad.acWaitPrompt "", index, True          ' -1: the idle prompt is back
    Say "  LINE drew a triangle; the idle prompt is back (index " & index & ")"
Else
    Fail "LINE"
End If
If cad.acGetHistory(text, "_LINE") Then Say "  LINE printed " & (UBound(Split(text, vbCrLf)) + 1) & " history lines"
If cad.acGetPrompt(text) Then Say "  the command line reads """ & text & """"

Heading "pick and measure (the scenario plays the user)"
If cad.acGetPoint("Pick the centre of a circle", "", x, y, z, cancel) Then
    Say "  picked " & x & ", " & y & ", " & z
Else
    Fail "acGetPoint"
End If
If cad.acGetDist("Two points", "", d, , , dx, dy) Then
    Say "  distance " & d & " (dx " & dx & ", dy " & dy & ")"
Else
    Fail "acGetDist"
End If
If cad.acGetArea("Three corners, then Enter", area, perimeter, total) Then
    Say "  area " & area & ", perimeter " & perimeter
Else
    Fail "acGetArea"
End If

Heading "draw"
If IsEmpty(x) Then x = 150 : y = 40
r = cad.acCircle(x, y, 20)
Say "  circle at the picked point: " & r
r = cad.acRect(120, 0, 180, 15)
Say "  rectangle: " & r
r = cad.acText("L", 0, 60, 5, 0, "Tour")
Say "  text ""Tour"": " & r
r = cad.acSetVar("MODEMACRO", "Tavolin tour")
Say "  status line set through MODEMACRO: " & r
Shot "cadsim-drawing", 300, True

Heading "layers"
r = cad.acSetCLayer("TOUR", 3)
Say "  current layer TOUR in green: " & r
r = cad.acLine(0, -20, 180, -20)
Say "  a line on it: " & r
r = cad.acSetCLayer("0")
If cad.acGetLayerList(layerCount) Then
    For i = 1 To layerCount
        r = cad.GetLayerInfo(i, name, visible, frozen, locked)
        Say "  layer " & name & " (on " & visible & ", frozen " & frozen & ", locked " & locked & ")"
    Next
End If

Heading "select (the scenario picks two objects)"
If cad.acSelect("Pick objects", n) Then
    Say "  the user selected " & n & " objects"
Else
    Fail "acSelect"
End If

Heading "DXF: out, extract, change, update, in"
path = cad.GetWindowsTemp & "TavolinTour.dxf"
If cad.acDxfOut("", "DWG", , path) Then
    Say "  the whole drawing written to " & path
    If cad.DxfExtract(count, a, "ENTITIES", "", "LINE", "8|10|20|11|21", path) Then
        Say "  " & count & " lines extracted:"
        For i = 1 To count
            Say "    layer " & a(1, i) & " from " & a(2, i) & "," & a(3, i) & " to " & a(4, i) & "," & a(5, i)
            If a(1, i) = "TOUR" Then a(3, i) = "-30" : a(5, i) = "-30"    ' the TOUR line moves down
        Next
        If cad.DxfUpdate(a, path) Then Say "  the TOUR line moved to y = -30 in the file"
        r = cad.acSendCommand("_ERASE ALL  ")
        If cad.acDxfIn(path) Then Say "  the drawing erased and the file inserted back" Else Fail "acDxfIn"
    Else
        Fail "DxfExtract"
    End If
Else
    Fail "acDxfOut"
End If

Heading "the CAD application's dialogs"
circleType = "‰~"                                ' the object type "circle" as the dialog lists it
If cad.acQSelect(n, True, circleType, "", "", "", 0, False, False) Then
    Say "  quick select found " & n & " circle(s)"
Else
    Fail "acQSelect"
End If
If cad.acFind(n, "Tour", "TOUR") Then Say "  find and replace changed " & n & " text(s)" Else Fail "acFind"
' DebugMode leaves the filled quick select dialog on screen (and reports it as an error).
r = cad.acQSelect(n, True, circleType, "", "", "", 0, False, True)
Shot "quick-select", 300, True
r = cad.acEscapeCommand()
Say "  quick select shown filled in, then cancelled"

Heading "a value dialog"
If HasTool("boxwatch.exe") Then
    ' The helper waits for the dialog titled "Tavolin", lets it stand 2 s, then presses OK.
    shell.Run """" & tools & "\boxwatch.exe"" ""Tavolin"" """ & cad.GetWindowsTemp & "TavolinTourBox.txt"" 1 20000 2000", 0, False
    Shot "value-dialog", 1000, False
    If cad.GetString("Part number?", v, "A-100") Then Say "  GetString returned """ & v & """" Else Fail "GetString"
Else
    Say "  skipped: GetString waits for a person (run with /tools: to let a helper answer it)"
End If

Heading "a dialog of our own with a DRAW picture"
cad.dlLoad "Tavolin tour", True
cad.dlAddLabel "lblNote", "The drawing as the DXF file holds it:", 30
cad.dlAddPicture "picDrawing", 30, 12
cad.dlAddText "txtName", "tour", 16
cad.dlShow
picture = "T,5,0,1,2,8,TL,10,0,DXF lines"
If count > 0 Then
    For i = 1 To count
        picture = picture & "|L," & (i Mod 6 + 1) & ",0,2," & _
            Scale(a(2, i), 0) & "," & Scale(a(3, i), 1) & "," & Scale(a(4, i), 0) & "," & Scale(a(5, i), 1)
    Next
End If
cad.dlCallMethod "picDrawing", "DRAW", picture & "|C,5,0,2," & Scale(x, 0) & "," & Scale(y, 1) & ",8"
If HasTool("dlgplay.exe") Then
    ' The helper types into the text box and clicks OK 2 s later. The events are read from the
    ' buffer, so that the tour goes on (after 20 s) even if no helper plays.
    cad.dlEventBufStart = True
    shell.Run """" & tools & "\dlgplay.exe"" ""Tavolin tour"" """ & cad.GetWindowsTemp & "TavolinTourPlay.txt"" """ & _
        Left(cad.GetWindowsTemp, Len(cad.GetWindowsTemp) - 1) & """ type:1:-ok sleep:2000 click:OK", 0, False
    Shot "built-dialog", 1200, False
    ev = ""
    waited = 0
    n = 0
    Do While ev <> "cmdOK" And ev <> "cmdCancel" And waited < 20000
        cad.Wait 100                                ' the dialog works while the script waits
        waited = waited + 100
        Do While ev <> "cmdOK" And ev <> "cmdCancel" And cad.dlGetEventBuf(ev, evValue, evIndex)
            If ev = "txtName" Then n = n + 1
        Loop
    Loop
    Say "  the user typed " & n & " characters and closed it with " & ev & "; the name reads """ & _
        cad.dlGetValue("txtName") & """"
Else
    Shot "built-dialog", 300, True
    cad.Wait 1500
    Say "  shown for 1.5 s (run with /tools: to let a helper play on it)"
End If
cad.dlUnload

' Drawing coordinates (x from -10 to 190, y from -40 to 80) as picture coordinates 0 to 100,
' whose y runs downwards.
Function Scale(value, axis)
    If axis = 0 Then Scale = Round((cad.vbVal(value) + 10) / 2, 1) Else Scale = Round(100 - (cad.vbVal(value) + 40) / 1.2, 1)
End Function

Heading "done"
Shot "cadsim-final", 300, True
Say "  the tour took " & Round(Timer - started, 1) & " s"
