' Settings file, temporary folder, text files and folder listing.
Dim o, v, n, a, b, dir, names, count, big

Set o = CreateObject("Tavolin.Body")

' Settings: a number written comes back as text and as a double.
o.PutIni 12.5, "E2EKey", "E2ESection"
v = Empty
o.GetIniVal v, "E2EKey", "E2ESection"
CheckEq "GetIniVal", v, 12.5
CheckType "GetIniVal", v, "Double"
v = Empty
o.GetIni v, "E2EKey", "E2ESection"
CheckEq "GetIni", v, "12.5"
o.PutIni "日本語の値", "E2EJapanese", "E2ESection"
v = ""
o.GetIniStr v, "E2EJapanese", "E2ESection"
CheckEq "GetIniStr Japanese", v, "日本語の値"
' Default key and section.
o.PutIni True
v = Empty
o.GetIni v
CheckEq "default key", v, "True"
CheckNoError "settings"

' Missing key: a text variable becomes empty text, an empty one the integer 0.
v = "old"
o.GetIni v, "NoSuchKey", "E2ESection"
CheckEq "missing into text", v, ""
v = Empty
o.GetIni v, "NoSuchKey", "E2ESection"
CheckEq "missing into empty", v, 0
CheckType "missing into empty", v, "Integer"
o.PutIni "", "E2EEmpty", "E2ESection"
v = "x"
o.GetIniStr v, "E2EEmpty", "E2ESection"
CheckEq "empty value", v, ""
v = "x"
o.GetIniVal v, "E2EEmpty", "E2ESection"
CheckEq "empty value as number", v, 0
CheckType "empty value as number", v, "Integer"
big = String(1100, "a")
o.PutIni big, "E2EBig", "E2ESection"
v = ""
o.GetIniStr v, "E2EBig", "E2ESection"
CheckEq "long value cut", Len(v), 1022
CheckNoError "settings edges"

v = o.GetWindowsTemp
Check "temp ends with one separator", Right(v, 1) = "\" And Right(v, 2) <> "\\"
CheckNoError "GetWindowsTemp"

' A date is written as the script host's CStr shows it, not as its serial number.
Dim d
d = DateSerial(2024, 1, 3) + TimeSerial(3, 4, 5)
o.PutIni d, "E2EDate", "E2ESection"
v = ""
o.GetIniStr v, "E2EDate", "E2ESection"
CheckEq "date as CStr", v, CStr(d)
CheckNoError "date"

' A number beyond a double is an automation error (overflow), not 0.
o.PutIni "1E999", "E2EHuge", "E2ESection"
v = Empty
o.GetIniVal v, "E2EHuge", "E2ESection"
CheckEq "overflow number", Err.Number, 6
Err.Clear

' Text files.
dir = gTempDir & "\files"
o.fsMkDir dir
o.fsMkDir dir
CheckNoError "fsMkDir twice"
n = o.fsOpenWrite(dir & "\a.csv")
CheckEq "csv refused", n, 0
CheckEq "csv code", o.ErrNumber, -2147220500
CheckEq "csv detail", o.ErrDetail, "拡張子が「DXF」または「TXT」のいずれでもありません。"
CheckEq "csv source", o.ErrSource, "fsOpenWrite"
n = o.fsOpenWrite(dir & "\a.Txt")
Check "Txt accepted", n > 0
CheckEq "open clears the error state", o.ErrNumber, 0
Check "write 1", o.fsWriteLine(n, "一行目")
Check "write 2", o.fsWriteLine(n, "second")
o.fsClose n
n = o.fsOpenAppend(dir & "\a.Txt")
Check "append", o.fsWriteLine(n, "third")
o.fsClose n
CheckEq "length", o.fsFileLen(dir & "\a.Txt"), 6 + 2 + 6 + 2 + 5 + 2
n = o.fsOpenRead(dir & "\a.Txt")
CheckEq "line 1", o.fsReadLine(n), "一行目"
CheckEq "not at end", o.fsEOF(n), False
CheckEq "line 2", o.fsReadLine(n), "second"
CheckEq "line 3", o.fsReadLine(n), "third"
CheckEq "at end", o.fsEOF(n), True
o.PutIni 1, "E2EKey", "E2ESection"
CheckEq "past the end", o.fsReadLine(n), ""
CheckEq "past the end leaves the error state", o.ErrNumber, 0
Err.Clear

' Numbers are the lowest free ones; fsClose without a number closes them all.
a = o.fsOpenWrite(dir & "\b.dxf")
b = o.fsOpenWrite(dir & "\c.DXF")
CheckEq "lowest free numbers", b, a + 1
o.fsClose
CheckEq "write after close all", o.fsWriteLine(a, "x"), False
CheckEq "write after close all code", o.ErrNumber, -2147220405
Check "write after close all detail", Left(o.ErrDetail, 10) = "[VbErrNo.5"
n = o.fsOpenRead(dir & "\missing.txt")
CheckEq "missing file", n, 0
CheckEq "missing file code", o.ErrNumber, -2147220405
CheckEq "missing file source", o.ErrSource, "fsOpenRead"
CheckEq "missing length", o.fsFileLen(dir & "\missing.txt"), 0
CheckEq "EOF of unopened number", o.fsEOF(99), True
CheckNoError "text files"

' Listing.
o.fsMkDir dir & "\sub1"
o.fsMkDir dir & "\sub2"
count = o.fsGetFolders(dir, names)
CheckEq "folders", count, 2
CheckEq "folders upper bound", UBound(names), 2
CheckEq "folders index 0 empty", IsEmpty(names(0)), True
Check "folder names", (names(1) = "sub1" And names(2) = "sub2") Or (names(1) = "sub2" And names(2) = "sub1")
count = o.fsGetFolders(dir & "\", names)
CheckEq "folders with separator", count, 2
count = o.fsGetFiles(dir & "\*.txt", names)
CheckEq "files", count, 1
CheckEq "file name", names(1), "a.Txt"
count = o.fsGetFiles(dir & "\", names)
CheckEq "all files", count, 3
count = o.fsGetFiles(dir & "\*.nothing", names)
CheckEq "no match", count, 0
CheckEq "no match array", UBound(names), 0
CheckEq "no match element", IsEmpty(names(0)), True
CheckNoError "listing"

Finish
