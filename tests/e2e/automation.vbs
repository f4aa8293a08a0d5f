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

' A member that is not built yet raises an automation error rather than succeeding.
q = Empty
r = a.dlUnload()
Check "pending member raises", Err.Number <> 0
Check "pending member names itself", InStr(Err.Description, "dlUnload") > 0
Err.Clear

Finish
