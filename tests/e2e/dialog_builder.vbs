' The script-built dialog as a script author meets it: built control by control, shown beside
' the CAD application, played on by a user from another process (dlgplay), events read back.
Dim o, cad, logf, r, n, v, i, mainHandle

Function WaitSignal(name, ms)
    Dim w
    w = 0
    Do While Not gFso.FileExists(gTempDir & "\" & name) And w < ms
        Pause 50
        w = w + 50
    Loop
    WaitSignal = gFso.FileExists(gTempDir & "\" & name)
End Function

' The last owner line the player logged.
Function LastOwner()
    Dim ls, k
    LastOwner = ""
    ls = Split(ReadUnicodeFile(gTempDir & "\play.txt"), vbCrLf)
    For k = 0 To UBound(ls)
        If Left(ls(k), 6) = "owner=" Then LastOwner = ls(k)
    Next
End Function

Sub Signal(name)
    gFso.CreateTextFile(gTempDir & "\" & name).Close
End Sub

Set o = CreateObject("Tavolin.Body")
Set cad = StartCadsim(o, "")
mainHandle = o.MainWindowHandle
Check "cadsim connected", mainHandle <> 0

o.dlLoad "Tavolin E2E", False, False
o.dlAddLabel "lblName", "部品名：", 8, -1, True
o.dlAddText "txtName", "", 16, 4
o.dlAddCheck "chkBold", "Bold", 0, 16, 4
o.dlAddRadio "radA", "OptA", True, 8, -1
o.dlAddRadio "radB", "OptB", False, 8, 4
o.dlAddDrop "drpLayer", "apple|banana|cherry", -1, 16, 4
o.dlAddList "lstItems", "red|green|blue", -1, 16, 4, 4
o.dlNewGroup "grpTools"
o.dlAddPicture "picMain", 16, 4, 4
o.dlAddButton "cmdRun", "Run", 8, 4
CheckNoError "build the dialog"
CheckEq "cursor in pixels", o.dlCurrentX, 0
o.dlCallMethod "picMain", "DRAW", "L,1,0,1,0,0,100,100|D,3,0,1,50,50,20,10|T,5,0,1,50,50,MC,20,30,図"
CheckNoError "draw"
o.dlCallMethod "picMain", "DRAW", "L,1,0,1,0,0,10,10|Q"
Check "a faulty drawing raises an error", Err.Number <> 0
Err.Clear
o.dlSetProperty "nosuch", "TEXT", "x"
CheckNoError "an unknown control is no error"
o.dlCallMethod "lstItems", "REMOVEITEM", 99
Check "removing a missing item raises an error", Err.Number <> 0
Err.Clear

o.dlShow 0, 0
CheckNoError "dlShow"
o.dlEventBufStart = True
CheckEq "buffering on", o.dlEventBufStart, True

' Phase 1: the user types, clicks and chooses; the events collect in the buffer.
logf = gTempDir & "\play.txt"
StartTool "dlgplay.exe", """Tavolin E2E"" """ & logf & """ """ & gTempDir & """ " & _
    "type:1:ab click:Bold click:OptB pick:ComboBox:1:c pick:ListBox:1:g click:Run owner mark:phase1 " & _
    "wait:close close wait:ok click:OK wait:term click:Run wait:esc click:Run wait:gone sleep:2000 owner mark:phase3"
Check "the player finished phase 1", WaitSignal("phase1", 30000)
Pause 300

Dim wantName, wantValue, wantIndex, k
wantName = Array("cmdRun", "lstItems", "drpLayer", "radB", "chkBold", "txtName", "txtName")
wantValue = Array("", "green", "cherry", True, 1, "ab", "a")
wantIndex = Array(-1, 1, 2, -1, -1, -1, -1)
For k = 0 To 6
    n = Empty : v = Empty : i = Empty
    r = o.dlGetEventBuf(n, v, i)
    CheckEq "event " & k & " read", r, True
    CheckEq "event " & k & " name", n, wantName(k)
    CheckEq "event " & k & " value", v, wantValue(k)
    CheckEq "event " & k & " index", i, CInt(wantIndex(k))
    If k = 4 Then CheckType "check box value", v, "Integer"
    If k = 3 Then CheckType "option value", v, "Boolean"
    CheckType "event " & k & " index", i, "Integer"
Next
r = o.dlGetEventBuf(n, v, i)
CheckEq "buffer empty", r, False
CheckEq "text by name", o.dlGetValue("txtName"), "ab"
CheckEq "option by name", o.dlGetValue("radA"), False
CheckEq "list index by name", o.dlGetListIndex("drpLayer"), 2
CheckEq "owned by the CAD main window", LastOwner(), "owner=" & mainHandle & " visible=1"

' Phase 2: the close box ends a wait with cmdCancel and leaves the window open.
Signal "close"
n = Empty : v = Empty : i = Empty
r = o.dlWaitEvent(n, v, i)
CheckEq "close box wait", r, True
CheckEq "close box name", n, "cmdCancel"
CheckEq "close box value", v, ""
CheckEq "close box index", i, -1
r = o.dlGetEventBuf(n, v, i)
CheckEq "close box not buffered", r, False

' Phase 3: the OK button.
Signal "ok"
n = Empty : v = Empty : i = Empty
r = o.dlWaitEvent(n, v, i)
CheckEq "OK wait", r, True
CheckEq "OK name", n, "cmdOK"
CheckEq "OK value", v, ""
CheckType "OK value", v, "String"
CheckEq "OK index", i, -1
CheckEq "no error state", o.ErrNumber, 0

' Phase 4: a button ends a prompt wait, then cancels the CAD command.
Dim idx
o.CommandTimeOut = 20000
r = o.acSendCommand("_LINE ", "次の点*|1 点目*", idx)
CheckEq "LINE started", r, True
o.dlTerminateByButton = True
Signal "term"
r = o.acWaitPrompt("never*", idx, False)
CheckEq "a button ends the wait", r, False
CheckEq "ended as cancelled", o.ErrNumber, -2147220504
o.dlTerminateByButton = False
o.dlEscapeByButton = True
Signal "esc"
r = o.acWaitPrompt("ｺﾏﾝﾄﾞ*", idx, False)
CheckEq "a button cancels the command", r, True
o.dlEscapeByButton = False

' Phase 5: the CAD application goes away; the dialog stays on the screen, on its own.
StopCadsim cad
Signal "gone"
Check "the player finished", WaitSignal("phase3", 30000)
CheckEq "detached and visible", LastOwner(), "owner=0 visible=1"

o.dlUnload
CheckNoError "dlUnload"
CheckEq "a fresh dialog after unloading", o.dlGetValue("txtName"), ""
o.dlUnload
CheckNoError "dlUnload again"
Finish
