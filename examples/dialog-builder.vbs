' A small tool with its own dialog: the user types a radius, sees a preview, and draws the
' circle in the CAD application with a button. The dialog stays open until OK or Cancel.
Option Explicit
Dim cad, name, value, index, radius

Set cad = CreateObject("Tavolin.Body")
cad.CommandTimeOut = 10000

cad.dlLoad "Circle tool", True                     ' Enter moves from box to box
cad.dlAddLabel "lblRadius", "Radius:", 8, -1, True  ' the text box follows on the same row
cad.dlAddText "txtRadius", "25", 8, 4, True         ' half-width input only
cad.dlAddCheck "chkCentre", "Mark the centre", 1
cad.dlAddPicture "picPreview", 16, 6
cad.dlAddButton "cmdDraw", "Draw", 8
cad.dlShow                                          ' centred, above the CAD application

Sub Preview()
    Dim r, text
    r = cad.vbVal(cad.dlGetValue("txtRadius"))
    If r > 45 Then r = 45
    text = "C,5,0,2,50,50," & r
    If cad.dlGetValue("chkCentre") = 1 Then text = text & "|L,1,0,1,45,50,55,50|L,1,0,1,50,45,50,55"
    cad.dlCallMethod "picPreview", "CLS"
    cad.dlCallMethod "picPreview", "DRAW", text & "|T,5,0,1,2,98,BL,12,0,R=" & cad.dlGetValue("txtRadius")
End Sub

Preview
Do
    cad.dlWaitEvent name, value, index              ' waits for the user; messages keep flowing
    Select Case name
    Case "txtRadius", "chkCentre"
        Preview
    Case "cmdDraw"
        radius = cad.vbVal(cad.dlGetValue("txtRadius"))
        If radius <= 0 Then
            cad.dlShowMessage "The radius must be greater than 0.", 48
        ElseIf cad.acSendCommand("_CIRCLE ", "*: ", index, False) Then
            cad.acPostCommand cad.Pt(0, 0) & radius & " "
        Else
            cad.ShowError                               ' hides the dialog while the message shows
        End If
    End Select
Loop Until name = "cmdOK" Or name = "cmdCancel"
cad.dlUnload
