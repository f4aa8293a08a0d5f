' Clipboard text and value conversions as a script sees them.
Dim o, cases, i, c, v

Set o = CreateObject("Tavolin.Body")

' vbFormat: expression, format, expected text.
cases = Array( _
    Array(2.5, "0.00", "2.50"), _
    Array(0.25, "0%", "25%"), _
    Array(2.5, "", "2.5"), _
    Array(1234567.891, "#,##0.00", "1,234,567.89"), _
    Array(-3, "0;(0);zero", "(3)"), _
    Array(0, "0;(0);zero", "zero"), _
    Array(12345, "0.00E+00", "1.23E+04"), _
    Array(5, """No.""0", "No.5"), _
    Array(5, "\#0", "#5"), _
    Array(1234.5, "Fixed", "1234.50"), _
    Array(1234.5, "Standard", "1,234.50"), _
    Array(0.5, "Percent", "50.00%"), _
    Array(True, "Yes/No", "はい"), _
    Array(0, "True/False", "False"), _
    Array(1, "On/Off", "On"), _
    Array(DateSerial(2026, 12, 22), "yyyy/mm/dd", "2026/12/22"), _
    Array(TimeSerial(7, 5, 9), "hh:nn:ss", "07:05:09"), _
    Array(DateSerial(2026, 1, 4), "ww", "2"), _
    Array(DateSerial(2026, 1, 4), "w", "1"), _
    Array(DateSerial(2026, 1, 3), "ww", "1"), _
    Array(DateSerial(2025, 1, 5), "\w\w ww", "ww 2"), _
    Array(DateSerial(2026, 12, 31), "ww", "53"), _
    Array(0.00001, "", "1E-05"))
For i = 0 To UBound(cases)
    c = cases(i)
    CheckEq "vbFormat " & i & " " & c(1), o.vbFormat(c(0), c(1)), c(2)
Next
' Integer parts of hundreds of digits: every digit, as the platform's format gives them.
CheckEq "vbFormat 1E+300 0", o.vbFormat(1E+300, "0"), "1" & String(300, "0")
CheckEq "vbFormat -2.5E+200 0.0", o.vbFormat(-2.5E+200, "0.0"), "-25" & String(199, "0") & ".0"
CheckEq "vbFormat 1.5E+160 #,##0", Left(o.vbFormat(1.5E+160, "#,##0"), 12), "15,000,000,0"
CheckEq "vbFormat 1.5E+160 #,##0 length", Len(o.vbFormat(1.5E+160, "#,##0")), 161 + 53
CheckEq "vbFormat 1E+300 text", o.vbFormat("1E+300", "0"), "1" & String(300, "0")
CheckEq "vbFormat 1E+300 0.0E+00", o.vbFormat(1E+300, "0.0E+00"), "1.0E+300"
CheckEq "vbFormat 1E+300 Scientific", o.vbFormat(1E+300, "Scientific"), "1.00E+300"
CheckEq "vbFormat 1E+300 Currency", o.vbFormat(1E+300, "Currency"), ""
CheckType "vbFormat", o.vbFormat(1, "0"), "String"
CheckNoError "vbFormat"

' vbStrConv: text, conversion code, expected text.
cases = Array( _
    Array("ｱｲｳ", "4", "アイウ"), _
    Array("ｶﾞｷﾞﾊﾟ", "4", "ガギパ"), _
    Array("ガギパＡＢ", "8", "ｶﾞｷﾞﾊﾟAB"), _
    Array("abc def", "3", "Abc Def"), _
    Array("abc", "1", "ABC"), _
    Array("ひらがな", "16", "ヒラガナ"), _
    Array("カタカナ", "32", "かたかな"), _
    Array("ｶﾀｶﾅ", "20", "カタカナ"), _
    Array("abc", "x", ""), _
    Array("abc", "12", ""), _
    Array("abc", "48", ""))
For i = 0 To UBound(cases)
    c = cases(i)
    CheckEq "vbStrConv " & i & " " & c(1), o.vbStrConv(c(0), c(1)), c(2)
Next
v = o.vbStrConv("日本", "128")
CheckEq "to ANSI bytes", Len(v), 4
CheckEq "ANSI round trip", o.vbStrConv(v, "64"), "日本"
CheckNoError "vbStrConv"

' vbVal: text, expected value.
cases = Array( _
    Array("12abc", 12), Array("1 2 3", 123), Array("&HFF", 255), Array("abc", 0), _
    Array("1,5", 1), Array(" -2.5E2x", -250), Array("&O17", 15), Array("1D3", 1000))
For i = 0 To UBound(cases)
    c = cases(i)
    v = o.vbVal(c(0))
    CheckEq "vbVal " & c(0), v, c(1)
    CheckType "vbVal " & c(0), v, "Double"
Next
v = o.vbVal("1E999")
CheckEq "vbVal overflow", IsEmpty(v), True
CheckNoError "vbVal"

' Clipboard round trip, Japanese included.
o.SetClipboardText "クリップ board"
CheckEq "clipboard", o.GetClipboardText, "クリップ board"
o.SetClipboardText ""
CheckEq "clipboard emptied", o.GetClipboardText, ""
CheckNoError "clipboard"
CheckEq "error state untouched", o.ErrNumber, 0

Finish
