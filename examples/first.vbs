' A first Tavolin script: connect to the running CAD application, ask for a point by typing
' coordinates, and show what the command printed.
Option Explicit
Dim cad, history, x, y, z

Set cad = CreateObject("Tavolin.Body")
WScript.Echo "Tavolin version " & cad.Version

If Not cad.Connect() Then
    WScript.Echo "No CAD application found: " & cad.ErrNumber & " (" & cad.ErrSource & ")"
    WScript.Quit 1
End If
WScript.Echo "Connected, version class " & cad.AcadVersion

' Type a command as a user would; wait until the command line is idle again.
If Not cad.acSendCommand("_ID 10,20 ") Then
    WScript.Echo "acSendCommand failed: " & cad.ErrNumber & " (" & cad.ErrSource & ")"
    WScript.Quit 1
End If

' The last "X =", "Y =" and "Z =" of the history, and the values after them.
If cad.acGetHistory(history, "X =|Y =|Z =") Then
    WScript.Echo "X=" & cad.vbVal(history(0)) & " Y=" & cad.vbVal(history(1)) & " Z=" & cad.vbVal(history(2))
Else
    WScript.Echo "acGetHistory failed: " & cad.ErrNumber & " (" & cad.ErrSource & ")"
    WScript.Quit 1
End If
