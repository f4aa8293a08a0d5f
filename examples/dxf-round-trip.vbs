' Reading values out of a DXF file, changing them in the extract array and writing them back.
' Here the drawing is written by the script itself; usually the CAD application writes it.
Option Explicit
Dim cad, path, n, lines, i, count, a, row

Set cad = CreateObject("Tavolin.Body")
path = cad.GetWindowsTemp & "TavolinSample.dxf"
lines = Array("0", "SECTION", "2", "ENTITIES", _
    "0", "LINE", "8", "WALL", "10", "0.0", "20", "0.0", "11", "100.0", "21", "0.0", _
    "0", "LINE", "8", "WALL", "10", "100.0", "20", "0.0", "11", "100.0", "21", "50.0", _
    "0", "ENDSEC", "0", "EOF")
n = cad.fsOpenWrite(path)
For i = 0 To UBound(lines)
    cad.fsWriteLine n, lines(i)
Next
cad.fsClose n

' Columns 1 to 5 hold the values of the listed group codes, -1 to -5 their line numbers.
If Not cad.DxfExtract(count, a, "ENTITIES", "", "LINE", "8|10|20|11|21", path) Then
    WScript.Echo "DxfExtract failed: " & cad.ErrDetail
    WScript.Quit 1
End If
WScript.Echo count & " lines found"
For row = 1 To count
    WScript.Echo "  layer " & a(1, row) & " from " & a(2, row) & "," & a(3, row) & _
        " to " & a(4, row) & "," & a(5, row) & " (object at line " & a(6, row) & ")"
    a(1, row) = "OUTLINE"            ' move every line to another layer
Next

If cad.DxfUpdate(a, path) Then
    cad.DxfExtract count, a, "ENTITIES", "", "LINE", "8", path
    WScript.Echo "after the update: layer " & a(1, 1) & " and " & a(1, 2)
End If
