' The object as a whole: identity, shared per-thread state, version check, error display.
Dim a, b, c, v, r, box, q

Set a = CreateObject("Tavolin.Body")
CheckNoError "create"
CheckEq "Version", a.Version, "320"
CheckEq "fresh ErrNumber", a.ErrNumber, 0
CheckEq "fresh ErrSource", a.ErrSource, ""
CheckEq "fresh ErrDescription", a.ErrDescription, ""
CheckEq "fresh ErrDetail", a.ErrDetail, ""
CheckEq "fresh CommandTimeOut", a.CommandTimeOut, 60000
CheckEq "fresh DefaultPrompt", a.DefaultPrompt, "ｺﾏﾝﾄﾞ: "
Err.Clear

' CommandTimeOut is shared by the objects of a thread and reset by each creation.
Set b = CreateObject("Tavolin.Body")
a.CommandTimeOut = 1234
CheckEq "shared CommandTimeOut", b.CommandTimeOut, 1234
b.CommandTimeOut = -5
CheckEq "negative reads -1", a.CommandTimeOut, -1
a.CommandTimeOut = 0
CheckEq "zero stays", b.CommandTimeOut, 0
Set c = CreateObject("Tavolin.Body")
CheckEq "creation resets", a.CommandTimeOut, 60000
CheckNoError "CommandTimeOut"

' CheckVersion: no box when the library is new enough.
v = "320"
CheckEq "CheckVersion 320", a.CheckVersion(v), True
v = "300"
CheckEq "CheckVersion 300", a.CheckVersion(v), True
CheckNoError "CheckVersion"

' An old library shows the three-line warning, answered here by the watcher.
box = gTempDir & "\version-box.txt"
StartTool "boxwatch.exe", """Tavolin"" """ & box & """ 1"
v = "400"
r = a.CheckVersion(v)
CheckEq "CheckVersion 400", r, False
CheckNoError "CheckVersion 400"
Check "version box seen", WaitForFile(box, 5000)
CheckEq "version box text", ReadUnicodeFile(box), _
    "Tavolin.DLLのバージョンが低いため、このコマンドを実行出来ません。" & vbCrLf & _
    " このシステムに登録されているバージョン=320" & vbCrLf & _
    " この外部コマンドが要求するバージョン=400" & vbCrLf & "[not topmost]" & vbCrLf
CheckEq "CheckVersion leaves the error state", a.ErrNumber, 0

' ShowError with a clear error state shows nothing and returns at once.
a.ShowError
CheckNoError "ShowError without error"

'  Arguments of the wrong type or number raise the script host's own errors; nothing else changes.
a.CommandTimeOut = "many"
CheckEq "text for a number", Err.Number, 13
Err.Clear
a.Wait "x"
CheckEq "text for a wait", Err.Number, 13
Err.Clear
r = a.Pt(1)
Check "missing argument raises", Err.Number <> 0
Err.Clear
CheckEq "still usable", a.CommandTimeOut, 60000

'  With no CAD application running, Connect fails; ShowError shows description and trail.
r = a.Connect(False)
CheckEq "Connect without CAD", r, False
CheckEq "Connect number", a.ErrNumber, -2147220502
CheckEq "Connect source", a.ErrSource, "Connect"
box = gTempDir & "\error-box-1.txt"
StartTool "boxwatch.exe", """Tavolin"" """ & box & """ 1"
a.ShowError
CheckNoError "ShowError two lines"
Check "two-line box seen", WaitForFile(box, 5000)
CheckEq "two-line box", ReadUnicodeFile(box), _
    "AutoCADが起動していないか、応答がありません。" & vbCrLf & " Source：Connect" & vbCrLf & "[not topmost]" & vbCrLf

' A failure with a detail adds the third line; the trail keeps the earlier failure.
r = a.fsOpenWrite(gTempDir & "\x.csv")
CheckEq "fsOpenWrite csv trail", a.ErrSource, "fsOpenWrite->Connect"
box = gTempDir & "\error-box-2.txt"
StartTool "boxwatch.exe", """Tavolin"" """ & box & """ 1"
a.ShowError
CheckNoError "ShowError three lines"
Check "three-line box seen", WaitForFile(box, 5000)
CheckEq "three-line box", ReadUnicodeFile(box), _
    "コマンド実行エラーが発生しました。" & vbCrLf & " Source：fsOpenWrite->Connect" & vbCrLf & _
    " Detail：拡張子が「DXF」または「TXT」のいずれでもありません。" & vbCrLf & "[not topmost]" & vbCrLf

' Failures pile up newest first until the trail passes 100 characters, then it collapses to
' the newest name and the oldest.
Dim k
For k = 1 To 9
    a.Connect False
Next
CheckEq "trail before the collapse", Len(a.ErrSource), 101
Check "trail ends with the oldest", Right(a.ErrSource, 20) = "fsOpenWrite->Connect"
a.Connect False
CheckEq "collapsed trail", a.ErrSource, "Connect->Connect"
CheckNoError "trail"

' A success empties all four fields.
v = ""
a.GetIniStr v
r = a.fsOpenWrite(gTempDir & "\ok.txt")
a.fsClose r
CheckEq "success clears ErrNumber", a.ErrNumber, 0
CheckEq "success clears ErrSource", a.ErrSource, ""
CheckEq "success clears ErrDescription", a.ErrDescription, ""
CheckEq "success clears ErrDetail", a.ErrDetail, ""

Finish
