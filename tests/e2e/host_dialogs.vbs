' Quick select, find and replace and the selection filter against cadsim's dialogs, for each
' version class; the selection and the texts are checked in cadsim's model dump.
Dim o, cad, classes, v, r, n, idx, dump

Set o = CreateObject("Tavolin.Body")
CheckNoError "create"

' cadsim's model, one fact per line, read through its control channel.
Function ModelDump(e)
    Dim file, rc
    file = gTempDir & "\dump.txt"
    If gFso.FileExists(file) Then gFso.DeleteFile file
    rc = gShell.Run("""" & gToolDir & "\cadsimreply.exe"" " & e.ProcessID & " dump """ & file & """", 0, True)
    ModelDump = ""
    If rc = 0 Then ModelDump = Replace(ReadUnicodeFile(file), vbCr, "")
End Function

' A call that must succeed; on failure its error state is shown.
Sub CheckOk(name, r)
    CheckEq name, r, True
    If r <> True Then WScript.Echo "    " & o.ErrNumber & " " & o.ErrSource & " " & Shown(o.ErrDetail)
End Sub

Function HasLine(text, line)
    HasLine = InStr(vbLf & text, vbLf & line & vbLf) > 0
End Function

classes = Array("2000", "2004", "2007")
For Each v In classes
    Set cad = StartCadsim(o, "--hidden --version-class " & v)
    CheckEq v & " connected", o.MainWindowProcessID, cad.ProcessID
    ' 1, 2 circles, 3 a line, 4 the text "abcab", 5 a polyline.
    r = o.acSendCommand("_CIRCLE 0,0 1 _CIRCLE 10,0 1 _LINE 0,0 5,5  -TEXT L 1,1 2 0 abcab" & vbCr & "_RECTANG 20,20 30,30 ", "", idx)
    CheckOk v & " drawn", r

    ' Quick select over the whole drawing.
    r = o.acQSelect(n, True, "円", "", "", "", 0, False, False)
    CheckOk v & " qselect circles", r
    CheckEq v & " qselect count", n, 2
    CheckType v & " qselect count", n, "Double"
    Check v & " circles picked", HasLine(ModelDump(cad), "picked=1 2")
    r = o.acQSelect(n, True, "ﾎﾟﾘﾗｲﾝ", "", "", "", 0, False, False)
    CheckOk v & " qselect half-width type", r
    CheckEq v & " polylines", n, 1
    Check v & " polyline picked", HasLine(ModelDump(cad), "picked=5")
    ' Within the current selection: no circle among it.
    r = o.acQSelect(n, False, "円", "", "", "", 0, False, False)
    CheckOk v & " qselect in selection", r
    CheckEq v & " none in selection", n, 0
    Check v & " nothing picked", HasLine(ModelDump(cad), "picked=")
    ' Nothing selected now: the dialog is cancelled.
    r = o.acQSelect(n, False, "円", "", "", "", 0, False, False)
    CheckOk v & " qselect without selection", r
    CheckEq v & " without selection count", n, 0
    CheckType v & " without selection count", n, "Integer"
    ' The operator's item must begin with the text.
    r = o.acQSelect(n, True, "", "画層", "~", "", 0, False, False)
    CheckEq v & " unknown operator", r, False
    CheckEq v & " unknown operator number", o.ErrNumber, -2147220500
    CheckEq v & " unknown operator detail", o.ErrDetail, "「演算子」に該当する項目がありませんでした。"
    CheckEq v & " unknown operator trail", o.ErrSource, "acQSelect"
    CheckNoError v & " quick select"
    ' The dialog is left as it was; the next command line use cancels it.
    r = o.acEscapeCommand()

    ' Find and replace.
    r = o.acFind(n, "ab", "Z")
    CheckOk v & " find", r
    CheckEq v & " replaced", n, 2
    CheckType v & " replaced", n, "Long"
    dump = ModelDump(cad)
    Check v & " text replaced", InStr(dump, "text=ZcZ" & vbLf) > 0
    r = o.acFind(n, "ab", "Z")
    CheckOk v & " find again", r
    CheckEq v & " nothing left", n, 0
    CheckNoError v & " find"

    ' One filter over three calls, applied by the last.
    r = o.acFilter("円", "<", "5", "", "", "", "", False)
    CheckOk v & " filter 1", r
    r = o.acFilter("円", ">=", "10", , , , , False)
    CheckOk v & " filter 2", r
    r = o.acFilter("線分", "=", "0")
    CheckOk v & " filter 3", r
    r = o.acWaitPrompt("", idx)
    Check v & " filtered", HasLine(ModelDump(cad), "picked=1 2 3")
    ' A fresh call clears the list that the dialog kept.
    r = o.acFilter("", ">", "15")
    CheckOk v & " filter fresh", r
    r = o.acWaitPrompt("", idx)
    Check v & " filtered again", HasLine(ModelDump(cad), "picked=5")
    CheckNoError v & " filter"

    StopCadsim cad
Next

Finish
