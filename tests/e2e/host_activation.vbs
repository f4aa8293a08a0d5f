' Activation, window state, message boxes, title search, window close, keys and waits
' against cadsim.
Dim o, cad, r, box, lines, waited, mainTitle

Set o = CreateObject("Tavolin.Body")
CheckNoError "create"
Set cad = gShell.Exec("""" & gDistDir & "\cadsim.exe"" --version-class 2004")
waited = 0
Do While Not o.Connect(False) And waited < 20000
    Pause 100
    waited = waited + 100
Loop
CheckEq "connected to cadsim", o.MainWindowProcessID, cad.ProcessID
mainTitle = o.MainWindowTitle

' Activation and window state.
CheckEq "acActivate", o.acActivate(), True
CheckEq "acActivate clears", o.ErrNumber, 0
CheckEq "minimise", o.acSetWindowState(0), True
CheckEq "restore", o.acSetWindowState(1), True
CheckEq "maximise", o.acSetWindowState(2), True
CheckEq "maximise -1", o.acSetWindowState(-1), True
CheckEq "restore again", o.acSetWindowState(1), True
CheckNoError "window state"

' A message box above the CAD application, answered No by the watcher.
box = gTempDir & "\host-box.txt"
StartTool "boxwatch.exe", """確認"" """ & box & """ 7"
r = o.acShowMessage("続けますか？", 4, "確認")
CheckEq "acShowMessage answer", r, 7
CheckType "acShowMessage answer", r, "Long"
Check "box seen", WaitForFile(box, 5000)
' Wine 8's message box ignores the topmost flag; the flag passed is checked in the Windows tests.
lines = Split(ReadUnicodeFile(box), vbCrLf)
CheckEq "box text", lines(0), "続けますか？"
CheckEq "acShowMessage leaves the error state", o.ErrNumber, 0
CheckNoError "acShowMessage"

' Title search: a part of the main window's title.
CheckEq "vbAppActivate part", o.vbAppActivate(Mid(mainTitle, 3, 5)), True
CheckEq "vbAppActivate clears", o.ErrNumber, 0
o.CommandTimeOut = 0
CheckEq "vbAppActivate missing", o.vbAppActivate("ウインドウはありません"), False
CheckEq "vbAppActivate ErrNumber", o.ErrNumber, -2147220501
CheckEq "vbAppActivate ErrSource", o.ErrSource, "vbAppActivate"
CheckEq "vbAppActivate ErrDetail", o.ErrDetail, "指定ウインドウのアクティブ化に失敗しました。"
CheckNoError "vbAppActivate"

' Waiting for a window to close: none there, and one that stays past CommandTimeOut.
CheckEq "WaitWindowClose none", o.WaitWindowClose("ウインドウはありません"), True
o.CommandTimeOut = 300
CheckEq "WaitWindowClose stays", o.WaitWindowClose(mainTitle), False
CheckEq "WaitWindowClose leaves the error state", o.ErrSource, "vbAppActivate"
o.CommandTimeOut = 60000
CheckNoError "WaitWindowClose"

' Keys for the window in front.
CheckEq "acActivate before keys", o.acActivate(), True
CheckEq "vbSendKeys", o.vbSendKeys("{ESC}"), True
CheckEq "vbSendKeys clears", o.ErrNumber, 0
CheckEq "vbSendKeys malformed", o.vbSendKeys("{ENTER"), False
CheckEq "vbSendKeys ErrNumber", o.ErrNumber, -2147220500
CheckEq "vbSendKeys ErrSource", o.ErrSource, "vbSendKeys"
CheckEq "vbSendKeys ErrDetail", o.ErrDetail, "[VbErrNo.5]プロシージャの呼び出し、または引数が不正です。"
CheckNoError "vbSendKeys"

' Key state and plain waits.
r = o.apiGetAsyncKeyState(1)
CheckType "apiGetAsyncKeyState", r, "Integer"
CheckEq "left button up", r And &H8000, 0
o.Wait 20
o.vbDoEvents
CheckNoError "waits"

' Closed: activation reports the lost application with both names.
StopCadsim cad
CheckEq "acActivate after close", o.acActivate(), False
CheckEq "acActivate after close ErrNumber", o.ErrNumber, -2147220502
' Failures pile up in the trail until a success: the malformed keys above are still there.
CheckEq "acActivate after close ErrSource", o.ErrSource, "acActivate->Connect->vbSendKeys"
' acShowMessage looks for the application again and shows the box anyway.
StartTool "boxwatch.exe", """Tavolin"" """ & gTempDir & "\host-box2.txt" & """ 1"
CheckEq "acShowMessage without application", o.acShowMessage("終わり"), 1
CheckEq "acShowMessage search failure", o.ErrSource, "Connect->acActivate->Connect->vbSendKeys"
CheckNoError "after close"

Finish
