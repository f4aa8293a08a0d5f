' The value input dialog and the shell members from a script; a helper process answers the
' dialogs by pressing their buttons.
Dim o, v, idx, ok, out, shown, e, missing

Set o = CreateObject("Tavolin.Body")

' Presses a button of the window with the given title once it shows; its texts go to a file.
Function Answer(title, button, name)
    out = gTempDir & "\" & name & ".txt"
    StartTool "boxwatch.exe", """" & title & """ """ & out & """ " & button & " 20000"
    Answer = out
End Function

' OK keeps the default text; the message is shown and the form is topmost without the CAD application.
Answer "Tavolin", 1, "string_ok"
v = "before"
ok = o.GetString("部品番号を入力して下さい。", v, "A-100")
CheckNoError "GetString"
CheckEq "GetString result", ok, True
CheckEq "GetString value", v, "A-100"
CheckType "GetString value", v, "String"
Check "GetString waited for", WaitForFile(out, 5000)
shown = ReadUnicodeFile(out)
Check "GetString message shown", InStr(shown, "部品番号を入力して下さい。") > 0
Check "GetString topmost", InStr(shown, "[topmost]") > 0
CheckEq "GetString clears the error", o.ErrNumber, 0

' Cancel: False, the cancel state, the output untouched.
Answer "Tavolin", 2, "integer_cancel"
v = "before"
ok = o.GetInteger("本数", v, "3", "=1", "<10")
CheckEq "GetInteger cancelled", ok, False
CheckEq "GetInteger output kept", v, "before"
CheckEq "GetInteger cancel number", o.ErrNumber, -2147220504
CheckEq "GetInteger cancel source", o.ErrSource, "GetInteger"
CheckEq "GetInteger cancel text", o.ErrDescription, "ユーザーによりキャンセルされました。"
Call WaitForFile(out, 5000)

' Numbers come back typed; an integer entry is rounded half to even.
Answer "Tavolin", 1, "integer_round"
v = Empty
ok = o.GetInteger("本数", v, "2.5")
CheckEq "GetInteger rounded", v, 2
CheckType "GetInteger value", v, "Long"
Call WaitForFile(out, 5000)
Answer "Tavolin", 1, "real_ok"
v = Empty
ok = o.GetReal("倍率", v, "0.5", ">0")
CheckEq "GetReal value", v, 0.5
CheckType "GetReal value", v, "Double"
Call WaitForFile(out, 5000)

' The list: the default item is preselected and comes back with its index.
Answer "Tavolin", 1, "combo_ok"
v = Empty
idx = Empty
ok = o.GetCombo("線種", "実線|破線|一点鎖線", v, idx, 1)
CheckEq "GetCombo result", ok, True
CheckEq "GetCombo text", v, "破線"
CheckEq "GetCombo index", idx, 1
CheckType "GetCombo index", idx, "Long"
Call WaitForFile(out, 5000)

' Bounds that no number passes: an error at once, no dialog.
Err.Clear
ok = o.GetInteger("本数", v, "", "=10", "=1")
CheckEq "reversed bounds raise", Err.Number, 5
Err.Clear

' With the CAD application running the form belongs to it and is not topmost.
Set e = StartCadsim(o, "--version-class 2004")
Answer "Tavolin", 1, "string_owned"
ok = o.GetString("図面名", v, "配置図")
CheckEq "owned GetString", v, "配置図"
Call WaitForFile(out, 5000)
shown = ReadUnicodeFile(out)
Check "owned form not topmost", InStr(shown, "[not topmost]") > 0
StopCadsim e

' Shell: a path that does not exist keeps its quotes; the file dialog cancelled gives "".
missing = """C:\存在しない フォルダ\x.dwg"""
CheckEq "shGetShortName missing", o.shGetShortName(missing), missing
Answer "ファイルを開く", 2, "open_cancel"
CheckEq "shShowOpen cancelled", o.shShowOpen(), ""
Call WaitForFile(out, 5000)
Answer "名前を付けて保存", 2, "save_cancel"
CheckEq "shShowSave cancelled", o.shShowSave(, "名前を付けて保存"), ""
Call WaitForFile(out, 5000)
v = o.shRun("cmd.exe /c exit 0", 0)
CheckType "shRun process", v, "Double"
Check "shRun process id", v > 0
CheckNoError "shell"

Finish
