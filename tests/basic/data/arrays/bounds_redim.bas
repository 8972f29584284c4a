' Bounds, Option Base, ReDim and ReDim Preserve, Erase, LBound/UBound
Option Base 1
Sub Main()
    Dim a(3) As Long, b(0 To 2, 5 To 6) As String, d() As Integer, i As Integer
    Debug.Print CStr(LBound(a)) & ".." & CStr(UBound(a))                 ' expect: 1..3
    Debug.Print CStr(LBound(b, 2)) & ".." & CStr(UBound(b, 2))           ' expect: 5..6
    ReDim d(3)
    For i = 1 To 3: d(i) = i * 11: Next
    ReDim Preserve d(5)
    Debug.Print CStr(d(3)) & " " & CStr(d(5)) & " " & CStr(UBound(d))    ' expect: 33 0 5
    ReDim Preserve d(2)
    Debug.Print CStr(d(2)) & " " & CStr(UBound(d))                       ' expect: 22 2
    ReDim d(-2 To 2)
    Debug.Print CStr(d(-2)) & " " & CStr(LBound(d))                      ' expect: 0 -2
    a(2) = 9
    Erase a
    Debug.Print CStr(a(2)) & " " & CStr(UBound(a))                       ' expect: 0 3
    Erase d
    On Error Resume Next
    i = UBound(d)
    Debug.Print CStr(Err.Number)                                         ' expect: 9
End Sub
