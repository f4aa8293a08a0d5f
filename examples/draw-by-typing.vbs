' Drawing by typing on the command line: start a command, answer its prompts, wait until the
' command line is idle again, then look at what the command printed.
Option Explicit
Dim cad, index, history, prompt

Set cad = CreateObject("Tavolin.Body")
cad.CommandTimeOut = 10000          ' waits with a limit give up after 10 s

If Not cad.Connect() Then
    WScript.Echo "No CAD application found (" & cad.ErrNumber & ")"
    WScript.Quit 1
End If

' Start LINE and wait for its first prompt: any prompt that ends with a colon and a blank.
If Not cad.acSendCommand("_LINE ", "*: ", index, False) Then
    WScript.Echo "LINE did not ask for a point: " & cad.ErrSource
    WScript.Quit 1
End If
cad.acPostCommand "0,0 100,0 100,50 "
cad.acPostEnter                     ' Enter ends LINE

' Wait for the idle prompt (index -1); that wait has no time limit.
cad.acWaitPrompt "", index, True
cad.acGetPrompt prompt, False
WScript.Echo "The command line is idle again: " & (prompt = cad.DefaultPrompt)

' The history after the last "_LINE" echo.
If cad.acGetHistory(history, "_LINE") Then
    WScript.Echo "LINE printed " & (UBound(Split(history, vbCrLf)) + 1) & " history lines"
End If
