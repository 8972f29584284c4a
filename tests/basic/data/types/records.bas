' User-defined types: fields, nesting, arrays of records, copies
Type Point
    X As Double
    Y As Double
End Type
Type Shape
    Name As String
    Corners() As Point
    Origin As Point
End Type

Sub Move(p As Point, ByVal dx As Double)
    p.X = p.X + dx
End Sub

Sub Main()
    Dim a As Point, b As Point, s As Shape, pts(1 To 2) As Point
    a.X = 1: a.Y = 2
    b = a
    b.X = 10
    Debug.Print CStr(a.X) & " " & CStr(b.X)          ' expect: 1 10
    Move a, 5
    Debug.Print CStr(a.X)                            ' expect: 6
    pts(2).Y = 3
    Move pts(2), 1
    Debug.Print CStr(pts(2).X) & " " & CStr(pts(2).Y) ' expect: 1 3
    ReDim s.Corners(1 To 3)
    s.Corners(3).X = 4
    s.Origin.Y = -1
    Debug.Print CStr(UBound(s.Corners)) & " " & CStr(s.Corners(3).X) & " " & CStr(s.Origin.Y) ' expect: 3 4 -1
    Debug.Print TypeName(a), TypeName(pts)           ' expect: Point         Point()
End Sub
