' The data path from one script: objects selected in cadsim go to a DXF file, a layer and a
' coordinate are changed in the extract array, the file is updated and inserted back, and
' cadsim's drawing shows the change.
Dim o, cad, r, n, a, count, path, whole, i, found, layerCount, name, visible, frozen, locked

Set o = CreateObject("Tavolin.Body")
Set cad = StartCadsim(o, "--hidden --version-class 2004 --drawing-dir """ & gTempDir & "\\""")
CheckEq "connected", o.MainWindowProcessID, cad.ProcessID
o.CommandTimeOut = 20000

' Two lines, the second on a new layer in red; the drawing gets a name of its own.
CheckEq "save as", o.acSaveAs(gTempDir & "\往復 図面.dwg"), True
CheckEq "line 1", o.acSendCommand("_LINE 0,0 10,0 ^M"), True
CheckEq "new layer", o.acSetCLayer("壁", 1), True
CheckEq "line 2", o.acSendCommand("_LINE 0,5 10,5 ^M"), True
CheckEq "back to layer 0", o.acSetCLayer("0"), True

' The selection by a window, written to a DXF file whose path has a blank and Japanese.
path = gTempDir & "\選択 部分.dxf"
r = o.acDxfOut("", "W -1,-1 20,20  ", , path)
CheckEq "dxf out", r, True
CheckEq "dxf out error", o.ErrNumber, 0
Check "dxf written", gFso.FileExists(path)

r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8|10|20", path)
CheckEq "extract", r, True
CheckEq "two lines", count, 2
found = 0
For i = 1 To count
    If a(1, i) = "壁" Then found = i
Next
Check "line on the new layer", found > 0

' The line on layer 壁 moves to a new layer 柱 and starts at x = 50.
a(1, found) = "柱"
a(2, found) = "50"
CheckEq "update", o.DxfUpdate(a, path), True

' The drawing is emptied and the file inserted back.
CheckEq "erase", o.acSendCommand("_ERASE ALL  "), True
CheckEq "dxf in", o.acDxfIn(path), True
CheckEq "dxf in error", o.ErrNumber, 0

' What cadsim holds now: its whole drawing, written out and read back.
whole = gTempDir & "\whole.dxf"
CheckEq "whole drawing out", o.acDxfOut("", "DWG", , whole), True
r = o.DxfExtract(count, a, "ENTITIES", "", "LINE", "8|10|20", whole)
CheckEq "extract whole", r, True
CheckEq "two lines again", count, 2
found = 0
For i = 1 To count
    If a(1, i) = "柱" And o.vbVal(a(2, i)) = 50 And o.vbVal(a(3, i)) = 5 Then found = found + 1
    If a(1, i) = "0" And o.vbVal(a(2, i)) = 0 And o.vbVal(a(3, i)) = 0 Then found = found + 1
Next
CheckEq "the changed line and the other one", found, 2

' The new layer is in cadsim's layer table.
CheckEq "layer list", o.acGetLayerList(layerCount), True
found = False
For i = 1 To layerCount
    r = o.GetLayerInfo(i, name, visible, frozen, locked)
    If name = "柱" Then found = True
Next
Check "layer 柱 made by the insertion", found
CheckEq "file dialogs back on", GetVar(o, "FILEDIA"), "1"
CheckNoError "round trip"

Function GetVar(body, varName)
    Dim v
    v = ""
    body.acGetVar varName, v
    GetVar = v
End Function

StopCadsim cad

' One object only: the user first catches three, is told so, and then picks one.
Dim scenario, box, lines, cancelled
scenario = gTempDir & "\single.txt"
n = o.fsOpenWrite(scenario)
o.fsWriteLine n, "select 3"
o.fsWriteLine n, "select 1"
o.fsClose n
Set cad = StartCadsim(o, "--hidden --version-class 2007 --scenario """ & scenario & """")
CheckEq "second cadsim", o.MainWindowProcessID, cad.ProcessID
For i = 0 To 2
    CheckEq "line " & i, o.acSendCommand("_LINE 0," & i & " 10," & i & " ^M"), True
Next
box = gTempDir & "\single-box.txt"
StartTool "boxwatch.exe", """Tavolin"" """ & box & """ 1"
r = o.acSelect("", count, "sgl", True, cancelled)
CheckEq "single", r, True
CheckEq "single count", count, 1
CheckType "single count", count, "Long"
CheckEq "not cancelled", cancelled, False
Check "message shown", WaitForFile(box, 5000)
lines = Split(ReadUnicodeFile(box), vbCrLf)
CheckEq "message", lines(0), "単一のオブジェクトを選択して下さい。"
CheckNoError "single"
StopCadsim cad
Finish
