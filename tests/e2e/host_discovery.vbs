' Finding the CAD application: the four windows, the twenty properties and the version class
' for each version class of cadsim, and a lost application reported through the trail.
Dim o, cad, cases, c, parts, r, waited

Set o = CreateObject("Tavolin.Body")
CheckNoError "create"

Function StartClass(versionClass)
    Set StartClass = StartCadsim(o, "--version-class " & versionClass)
End Function

Sub CheckNoWindows(name)
    CheckEq name & " MainWindowHandle", o.MainWindowHandle, 0
    CheckEq name & " MainWindowThreadID", o.MainWindowThreadID, 0
    CheckEq name & " MainWindowProcessID", o.MainWindowProcessID, 0
    CheckEq name & " MainWindowClass", o.MainWindowClass, ""
    CheckEq name & " MainWindowTitle", o.MainWindowTitle, ""
    CheckEq name & " TextWindowHandle", o.TextWindowHandle, 0
    CheckEq name & " TextWindowThreadID", o.TextWindowThreadID, 0
    CheckEq name & " TextWindowProcessID", o.TextWindowProcessID, 0
    CheckEq name & " TextWindowClass", o.TextWindowClass, ""
    CheckEq name & " TextWindowTitle", o.TextWindowTitle, ""
    CheckEq name & " CommandWindowHandle", o.CommandWindowHandle, 0
    CheckEq name & " CommandWindowThreadID", o.CommandWindowThreadID, 0
    CheckEq name & " CommandWindowProcessID", o.CommandWindowProcessID, 0
    CheckEq name & " CommandWindowClass", o.CommandWindowClass, ""
    CheckEq name & " CommandWindowTitle", o.CommandWindowTitle, ""
    CheckEq name & " HistoryWindowHandle", o.HistoryWindowHandle, 0
    CheckEq name & " HistoryWindowThreadID", o.HistoryWindowThreadID, 0
    CheckEq name & " HistoryWindowProcessID", o.HistoryWindowProcessID, 0
    CheckEq name & " HistoryWindowClass", o.HistoryWindowClass, ""
    CheckEq name & " HistoryWindowTitle", o.HistoryWindowTitle, ""
End Sub

' No CAD application yet: 1002 from Connect, nothing stored.
r = o.Connect(False)
CheckEq "Connect without application", r, False
CheckEq "no application ErrNumber", o.ErrNumber, -2147220502
CheckEq "no application ErrSource", o.ErrSource, "Connect"
CheckEq "no application ErrDescription", o.ErrDescription, "AutoCADが起動していないか、応答がありません。"
CheckNoWindows "before connection"
CheckEq "AcadVersion before connection", o.AcadVersion, "0"
CheckNoError "no application"

' Version class, text window title as shown, Unicode or not.
cases = Array("2000|AutoCAD ﾃｷｽﾄ - cadsim", "2004|AutoCAD テキスト - cadsim", "2007|AutoCAD テキスト - cadsim")
For Each c In cases
    parts = Split(c, "|")
    Set cad = StartClass(parts(0))
    CheckEq parts(0) & " found", o.MainWindowProcessID, cad.ProcessID
    CheckEq parts(0) & " error cleared", o.ErrNumber, 0
    CheckEq parts(0) & " AcadVersion", o.AcadVersion, parts(0)
    CheckType parts(0) & " AcadVersion", o.AcadVersion, "String"
    CheckEq parts(0) & " TextWindowTitle", o.TextWindowTitle, parts(1)
    CheckEq parts(0) & " TextWindowClass", o.TextWindowClass, "CadsimText"
    CheckEq parts(0) & " MainWindowClass", o.MainWindowClass, "CadsimMain"
    Check parts(0) & " MainWindowTitle", InStr(o.MainWindowTitle, "cadsim") > 0
    CheckEq parts(0) & " CommandWindowTitle", o.CommandWindowTitle, "Headlands"
    CheckEq parts(0) & " HistoryWindowTitle", o.HistoryWindowTitle, "MountTam"
    CheckEq parts(0) & " CommandWindowClass", o.CommandWindowClass, ""
    CheckEq parts(0) & " HistoryWindowClass", o.HistoryWindowClass, ""
    CheckType parts(0) & " MainWindowHandle", o.MainWindowHandle, "Long"
    Check parts(0) & " handles", o.MainWindowHandle <> 0 And o.TextWindowHandle <> 0 And _
        o.CommandWindowHandle <> 0 And o.HistoryWindowHandle <> 0
    Check parts(0) & " distinct handles", o.MainWindowHandle <> o.TextWindowHandle And _
        o.CommandWindowHandle <> o.HistoryWindowHandle
    CheckEq parts(0) & " TextWindowProcessID", o.TextWindowProcessID, cad.ProcessID
    CheckEq parts(0) & " CommandWindowProcessID", o.CommandWindowProcessID, cad.ProcessID
    CheckEq parts(0) & " HistoryWindowProcessID", o.HistoryWindowProcessID, cad.ProcessID
    CheckEq parts(0) & " text and main thread", o.MainWindowThreadID, o.TextWindowThreadID
    Check parts(0) & " thread", o.CommandWindowThreadID <> 0 And o.HistoryWindowThreadID <> 0

    ' A second object of the thread shares the windows.
    Dim second
    Set second = CreateObject("Tavolin.Body")
    CheckEq parts(0) & " creation empties the windows", second.TextWindowHandle, 0
    r = o.Connect(False)
    CheckEq parts(0) & " shared after Connect", second.TextWindowHandle, o.TextWindowHandle
    Set second = Nothing

    ' Closed: the next operation's connection check fails and both names stand in the trail.
    StopCadsim cad
    r = o.acSetWindowState(1)
    CheckEq parts(0) & " after close", r, False
    CheckEq parts(0) & " after close ErrNumber", o.ErrNumber, -2147220502
    CheckEq parts(0) & " after close ErrSource", o.ErrSource, "acSetWindowState->Connect"
    CheckNoWindows parts(0) & " after close"
    CheckNoError parts(0)
Next

' A mouse button held by the user: the key state shows it, and Connect waits until it is let go.
Dim scenario, f, e, seen
scenario = gTempDir & "\hold.txt"
Set f = gFso.CreateTextFile(scenario, True)
f.WriteLine "wait 1000"
f.WriteLine "hold left 1500"
f.Close
Set e = gShell.Exec("""" & gDistDir & "\cadsim.exe"" --version-class 2004 --scenario """ & scenario & """")
seen = False
waited = 0
Do While Not seen And waited < 15000
    If o.apiGetAsyncKeyState(1) < 0 Then seen = True
    Pause 20
    waited = waited + 20
Loop
Check "held left button seen by apiGetAsyncKeyState", seen
CheckEq "Connect while the button is held", o.Connect(False), True
CheckEq "button let go when Connect returns", o.apiGetAsyncKeyState(1) And &H8000, 0
CheckEq "held button Connect found cadsim", o.MainWindowProcessID, e.ProcessID
e.Terminate
CheckNoError "held button"

Finish
