' The diagnostic trace from a script: switched on by the key Trace of section System in the
' settings file when the object is made, it records the command text, Enter, the prompts the
' waits saw and their outcomes; an object made without the switch writes nothing.
Dim o, off, cad, path, idx, r, text, lines, k, hasPost, hasPrompt, hasEnd, hasEnter, before

path = gTempDir & "\trace.txt"
gSleeper.PutIni path, "Trace", "System"
CheckNoError "trace switched on in the settings file"
Set o = CreateObject("Tavolin.Body")
gSleeper.PutIni "", "Trace", "System"
Set cad = StartCadsim(o, "--hidden")
CheckEq "connected", o.MainWindowProcessID, cad.ProcessID

r = o.acSendCommand("_LINE ", "*: ", idx, False)
CheckEq "LINE started", r, True
CheckEq "LINE prompt matched", idx, 0
r = o.acPostCommand("0,0 10,0 ")
o.acPostEnter
r = o.acWaitPrompt("", idx, True)
CheckEq "idle again", idx, -1

' The file read in the ANSI code page: the ASCII parts of its UTF-8 lines read as written.
Function ReadUtf8(p)
    Dim f
    ReadUtf8 = ""
    If Not gFso.FileExists(p) Then Exit Function
    Set f = gFso.OpenTextFile(p, 1, False, 0)
    If Not f.AtEndOfStream Then ReadUtf8 = f.ReadAll
    f.Close
End Function

Check "trace written", gFso.FileExists(path)
text = ReadUtf8(path)
lines = Split(text, vbCrLf)
For k = 0 To UBound(lines)
    If InStr(lines(k), " post ""_LINE """) > 0 Then hasPost = True
    If InStr(lines(k), " prompt ""1 ") > 0 Then hasPrompt = True      ' LINE's first prompt
    If InStr(lines(k), " wait end matched 0 ") > 0 Then hasEnd = True
    If Right(lines(k), 6) = " enter" Then hasEnter = True
Next
Check "command text traced", hasPost
Check "prompt traced", hasPrompt
Check "wait outcome traced", hasEnd
Check "Enter traced", hasEnter

' An object made without the switch writes nothing, not even through the traced object's file.
before = Len(text)
Set off = CreateObject("Tavolin.Body")
r = off.Connect(False)
r = off.acSendCommand("_ID 1,2 ")
CheckEq "untraced command", r, True
CheckEq "nothing more written", Len(ReadUtf8(path)), before
StopCadsim cad
Finish
