' Asking the user for values and a file, then opening the folder it is in.
' Works with or without the CAD application running; with it, the dialogs stay over it.
Option Explicit
Dim cad, title, count, scale, lineType, index, file

Set cad = CreateObject("Tavolin.Body")

' A text that may not stay empty; the dialog opens where the user left it last time.
If Not cad.GetString("図面名を入力して下さい。", title, "配置図", 0, 2) Then WScript.Quit 1

' A whole number from 1 to 50, and a scale above 0 and below 100.
If Not cad.GetInteger("本数を入力して下さい。", count, "4", "=1", "=50", 2) Then WScript.Quit 1
If Not cad.GetReal("尺度を入力して下さい。" & vbCrLf & "(0 より大きく 100 未満)", scale, "1", ">0", "<100", 2) Then
    WScript.Quit 1
End If

' One of a list, the second item preselected.
If Not cad.GetCombo("線種を選んで下さい。", "実線|破線|一点鎖線", lineType, index, 1, 2) Then WScript.Quit 1

' A drawing file; empty when the user cancels.
file = cad.shShowOpen("図面 (*.dwg;*.dxf)|*.dwg;*.dxf|すべてのファイル (*.*)|*.*", "図面を選んで下さい")
If file <> "" Then cad.shRun "explorer.exe /select," & cad.shGetShortName(file)

cad.acShowMessage title & ": " & count & " 本, 尺度 " & scale & ", " & lineType & " (" & index & ")"
