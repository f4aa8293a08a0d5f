' Keeping values between runs in the settings file, and writing and reading a text file.
' Needs no CAD application.
Option Explicit
Dim cad, runs, folder, n, names, count, i

Set cad = CreateObject("Tavolin.Body")

' A counter kept in Tavolin.ini, section "MyScript".
cad.GetIniVal runs, "Runs", "MyScript"
runs = runs + 1
cad.PutIni runs, "Runs", "MyScript"
WScript.Echo "This sample has run " & runs & " time(s)."

' A small report in the temporary folder.
folder = cad.GetWindowsTemp & "TavolinSample"
cad.fsMkDir folder
n = cad.fsOpenWrite(folder & "\report.txt")
If n = 0 Then
    WScript.Echo "Cannot write the report: " & cad.ErrDetail
    WScript.Quit 1
End If
cad.fsWriteLine n, "run " & runs
cad.fsWriteLine n, "pi " & cad.vbFormat(cad.PI, "0.0000")
cad.fsClose n

n = cad.fsOpenRead(folder & "\report.txt")
Do While Not cad.fsEOF(n)
    WScript.Echo "  read: " & cad.fsReadLine(n)
Loop
cad.fsClose n

count = cad.fsGetFiles(folder & "\*.txt", names)
For i = 1 To count
    WScript.Echo "  file: " & names(i) & " (" & cad.fsFileLen(folder & "\" & names(i)) & " bytes)"
Next
