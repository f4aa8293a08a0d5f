' Geometry members as a script sees them: values and output types.
Dim o, x, y, x2, y2, r

Set o = CreateObject("Tavolin.Body")
CheckType "PI", o.PI, "Double"
Check "PI value", Abs(o.PI - 3.14159265358979) < 1E-14
CheckEq "CalcDegToRad 180", o.CalcDegToRad(180), o.PI
CheckEq "CalcRadToDeg PI", o.CalcRadToDeg(o.PI), 180
CheckEq "CalcDist", o.CalcDist(0, 0, 3, 4), 5
CheckEq "CalcAngle degrees", o.CalcAngle(0, 0, 0, -1), 270
Check "CalcAngle radians", Abs(o.CalcAngle(0, 0, -1, 0, False) - o.PI) < 1E-15
CheckType "CalcAngle", o.CalcAngle(0, 0, 1, 1), "Double"

o.CalcCircumPoint x, y, 1, 1, 2, 90
Check "CalcCircumPoint", Abs(x - 1) < 1E-12 And Abs(y - 3) < 1E-12
CheckType "CalcCircumPoint x", x, "Double"

r = o.CalcCrossPoint(x, y, 0, 0, 2, 2, 0, 2, 2, 0)
CheckEq "CalcCrossPoint on both", r, 1
CheckType "CalcCrossPoint result", r, "Long"
Check "CalcCrossPoint point", Abs(x - 1) < 1E-12 And Abs(y - 1) < 1E-12
r = o.CalcCrossPoint(x, y, 0, 0, 1, 0, 0, 1, 1, 1)
CheckEq "parallel", r, 0
CheckEq "parallel point", x, 0

r = o.CalcCrossPoint2Circle(x, y, x2, y2, 0, 0, 3, 4, 0, 5)
CheckEq "two circles", r, 2
CheckType "two circles result", r, "Integer"
Check "two circles points", Abs(x) < 1E-9 And Abs(Abs(y) - 3) < 1E-9 And Abs(y + y2) < 1E-9
x = "untouched"
r = o.CalcCrossPoint2Circle(x, y, x2, y2, 0, 0, 1, 0, 0, 1)
CheckEq "identical circles", r, 0
CheckEq "identical circles untouched", x, "untouched"

r = o.CalcCrossPointLineCircle(x, y, x2, y2, -5, 1, 5, 1, 0, 0, 1)
CheckEq "tangent line", r, 1
CheckType "line circle result", r, "Integer"

CheckEq "Pt", o.Pt(1.5, -0.00001), "NONE 1.5,-1E-05 "
CheckType "Pt", o.Pt(1, 2), "String"
CheckNoError "geometry"
CheckEq "error state untouched", o.ErrNumber, 0

Finish
