' Shared start of every end-to-end script: argument folders, checks and the result line.
On Error Resume Next
Dim gPassed, gFailed, gToolDir, gDistDir, gTempDir, gFso, gShell
gPassed = 0
gFailed = 0
gToolDir = WScript.Arguments(0)
gDistDir = WScript.Arguments(1)
gTempDir = WScript.Arguments(2)
Set gFso = CreateObject("Scripting.FileSystemObject")
Set gShell = CreateObject("WScript.Shell")
' The script host of the test platform has no working WScript.Sleep; the library's Wait sleeps.
Dim gSleeper
Set gSleeper = CreateObject("Tavolin.Body")

Sub Pause(ms)
    gSleeper.Wait ms
End Sub

' Texts are echoed as ANSI codes so that Japanese never reaches the console.
Function Shown(v)
    Dim s, i, c
    If IsNull(v) Then Shown = "Null" : Exit Function
    If IsArray(v) Then Shown = "(array)" : Exit Function
    s = CStr(v)
    Shown = ""
    For i = 1 To Len(s)
        c = Asc(Mid(s, i, 1))
        If c >= 32 And c < 127 Then
            Shown = Shown & Mid(s, i, 1)
        Else
            Shown = Shown & "<" & Hex(c And &HFFFF&) & ">"
        End If
    Next
    Shown = TypeName(v) & ":" & Shown
End Function

Sub Check(name, condition)
    If condition Then
        gPassed = gPassed + 1
    Else
        gFailed = gFailed + 1
        WScript.Echo "FAIL " & name
    End If
End Sub

Sub CheckEq(name, got, want)
    Dim same
    same = False
    If IsNumeric(got) And IsNumeric(want) And Not IsEmpty(got) And VarType(got) <> vbString Then
        same = (got = want)
    ElseIf TypeName(got) = TypeName(want) Then
        same = (got = want)
    End If
    If same Then
        gPassed = gPassed + 1
    Else
        gFailed = gFailed + 1
        WScript.Echo "FAIL " & name & ": got " & Shown(got) & ", want " & Shown(want)
    End If
End Sub

' Checks that the last call raised no script error, then clears it.
Sub CheckNoError(name)
    If Err.Number <> 0 Then
        gFailed = gFailed + 1
        WScript.Echo "FAIL " & name & ": error " & Err.Number & " " & Shown(Err.Description)
    Else
        gPassed = gPassed + 1
    End If
    Err.Clear
End Sub

' Starts a tool from the tool folder without waiting for it.
Sub StartTool(exe, arguments)
    gShell.Run """" & gToolDir & "\" & exe & """ " & arguments, 0, False
End Sub

Function ReadUnicodeFile(path)
    Dim f
    ReadUnicodeFile = ""
    If Not gFso.FileExists(path) Then Exit Function
    Set f = gFso.OpenTextFile(path, 1, False, -1)
    ReadUnicodeFile = f.ReadAll
    f.Close
End Function

' Waits up to ms milliseconds for a file to appear.
Function WaitForFile(path, ms)
    Dim waited
    waited = 0
    Do While Not gFso.FileExists(path) And waited < ms
        Pause 50
        waited = waited + 50
    Loop
    Pause 100
    WaitForFile = gFso.FileExists(path)
End Function

' Checks the script-visible type of a value, e.g. "Double", "Long", "String", "Boolean".
Sub CheckType(name, value, typeText)
    CheckEq name & " type", TypeName(value), typeText
End Sub

'  Starts cadsim with the given options and waits until body.Connect finds that very process.
Function StartCadsim(body, options)
    Dim e, w
    Set e = gShell.Exec("""" & gDistDir & "\cadsim.exe"" " & options)
    w = 0
    Do While w < 60000
        If body.Connect(False) Then
            If body.MainWindowProcessID = e.ProcessID Then Exit Do
        End If
        Pause 100
        w = w + 100
    Loop
    Set StartCadsim = e
End Function

' Ends a cadsim started by StartCadsim and waits until it is gone.
Sub StopCadsim(e)
    Dim w
    e.Terminate
    w = 0
    Do While e.Status = 0 And w < 10000
        Pause 50
        w = w + 50
    Loop
End Sub

Sub Finish()
    WScript.Echo "E2E-RESULT passed=" & gPassed & " failed=" & gFailed
    WScript.Quit gFailed
End Sub

