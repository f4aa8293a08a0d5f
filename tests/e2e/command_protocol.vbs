' The command line from a script: posting, prompt and history reading, waits and delimiter
' splits against cadsim, for each version class.
Dim o, cad, classes, v, r, idx, h, cancel, p, pieces, start, waited

Set o = CreateObject("Tavolin.Body")
CheckNoError "create"

Function StartClass(versionClass)
    Set StartClass = StartCadsim(o, "--hidden --version-class " & versionClass)
End Function

' A blank list without the idle prompt fails before looking for the CAD application.
r = o.acWaitPrompt("", idx, False)
CheckEq "blank list", r, False
CheckEq "blank list number", o.ErrNumber, -2147220500
CheckEq "blank list trail", o.ErrSource, "acWaitPrompt"

' Splitting needs no CAD application.
r = o.SplitByDelimiterList(pieces, "_ID X = 1.5 Y = 2 Z = 0", "X =|Y =|Z =", start)
CheckEq "split", r, True
CheckEq "split pieces", UBound(pieces), 2
CheckEq "split first", pieces(0), " 1.5 "
CheckEq "split last", pieces(2), " 0"
CheckEq "split start", start, 5
CheckType "split start", start, "Integer"
r = o.SplitByDelimiterList(pieces, "Y = 2", "X =|Y =", start)
CheckEq "split missing", r, False
CheckEq "split missing detail", o.ErrDetail, "デリミタ「X =」が発見出来ませんでした。"
CheckEq "split missing trail", o.ErrSource, "SplitByDelimiterList"
CheckEq "InStrCancel half width", o.InStrCancel("a *ｷｬﾝｾﾙ* b"), True
CheckEq "InStrCancel full width", o.InStrCancel("a *キャンセル* b"), False
CheckNoError "without application"
' A number read from output stops at a carriage return; blanks, tabs and line feeds are skipped.
CheckEq "number before CR", o.vbVal("5" & vbCr & "12"), 5
CheckEq "number across LF", o.vbVal("5" & vbLf & "12"), 512


classes = Array("2000", "2004", "2007")
For Each v In classes
    Set cad = StartClass(v)
    CheckEq v & " connected", o.MainWindowProcessID, cad.ProcessID

    ' The idle prompt, in half-width form and as the window holds it.
    r = o.acGetPrompt(p)
    CheckEq v & " prompt", p, "ｺﾏﾝﾄﾞ: "
    r = o.acGetPrompt(p, True)
    If v = "2000" Then
        CheckEq v & " prompt as shown", p, "ｺﾏﾝﾄﾞ: "
    Else
        CheckEq v & " prompt as shown", p, "コマンド: "
    End If

    ' A command posted and waited for: the prompt that was listed.
    r = o.acSendCommand("_LINE ", "次の点*|1 点目*", idx)
    CheckEq v & " LINE", r, True
    CheckEq v & " LINE index", idx, 1
    CheckType v & " LINE index", idx, "Long"
    r = o.acSendCommand("0,0 10,0 ^M", "", idx)
    CheckEq v & " LINE done", r, True
    CheckEq v & " idle index", idx, -1
    CheckType v & " idle index", idx, "Integer"

    ' What a command printed, cut at its labels.
    r = o.acSendCommand("_ID 12.5,7 ")
    CheckEq v & " ID", r, True
    r = o.acGetHistory(h, "_ID|X =|Y =|Z =", cancel)
    CheckEq v & " history", r, True
    CheckEq v & " history pieces", UBound(h), 3
    CheckEq v & " X", o.vbVal(h(1)), 12.5
    CheckEq v & " Y", o.vbVal(h(2)), 7
    CheckEq v & " not cancelled", cancel, False
    CheckType v & " cancel flag", cancel, "Boolean"
    r = o.acGetHistory(h)
    Check v & " idle prompt dropped", Right(h, 2) = vbCrLf
    Check v & " half width", InStr(h, "コマンド") = 0

    ' A cancelled inquiry leaves the marker after its echo.
    r = o.acSendCommand("_ID ", "点を指定*", idx)
    CheckEq v & " ID prompt", idx, 0
    r = o.acEscapeCommand()
    CheckEq v & " escape", r, True
    r = o.acWaitPrompt("", idx)
    CheckEq v & " back to idle", idx, -1
    r = o.acGetHistory(h, "_ID", cancel)
    CheckEq v & " cancelled", cancel, True
    CheckEq v & " InStrCancel", o.InStrCancel(h), True
    ' As the window holds it, the marker is full-width from the 2004 class on.
    r = o.acGetHistory(h, "_ID", cancel, True)
    CheckEq v & " cancelled as shown", cancel, True
    CheckEq v & " InStrCancel as shown", o.InStrCancel(h), (v = "2000")

    ' Default values and prompts skipped with Enter.
    r = o.acSendCommand("_SETVAR LUPREC ", "* <*>: ", idx, False)
    CheckEq v & " SETVAR prompt", idx, 0
    r = o.acGetDefaultValue(p)
    CheckEq v & " default value", p, "4"
    r = o.acPostEnter(True, 2000, True)
    CheckEq v & " Enter", r, True
    r = o.acWaitPrompt("", idx)
    CheckEq v & " default kept", idx, -1
    r = o.acPostCommand("_CIRCLE 0,0 ")
    r = o.acSkipPrompt("何も*", idx)
    CheckEq v & " skipped to idle", idx, -1

    ' A time-out: nothing matches within CommandTimeOut.
    o.CommandTimeOut = 300
    r = o.acSendCommand("_LINE ", "終点*", idx, False)
    CheckEq v & " time-out", r, False
    CheckEq v & " time-out number", o.ErrNumber, -2147220501
    CheckEq v & " time-out trail", o.ErrSource, "acWaitPrompt"
    o.CommandTimeOut = 60000
    r = o.acEscapeCommand()
    CheckNoError v

    ' A malformed pattern fails at once, as the script host's Like refuses it.
    waited = Timer
    r = o.acWaitPrompt("ｺﾏﾝﾄﾞ*|[abc", idx, False)
    CheckEq v & " malformed pattern", r, False
    CheckEq v & " malformed pattern number", o.ErrNumber, -2147220405
    CheckEq v & " malformed pattern detail", o.ErrDetail, "[VbErrNo.93]パターン文字列が不正です。"
    CheckEq v & " malformed pattern trail", o.ErrSource, "acWaitPrompt"
    Check v & " malformed pattern at once", Timer - waited < 1
    r = o.acGetPrompt(p)
    CheckNoError v & " after the malformed pattern"

    StopCadsim cad
    r = o.acGetHistory(h, "", cancel)
    CheckEq v & " after close", r, False
    CheckEq v & " after close trail", o.ErrSource, "acGetHistory->Connect"
Next

Finish
