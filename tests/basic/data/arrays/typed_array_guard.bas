' Array variables only ever hold arrays, whatever reaches them through Variants
Sub Clobber(v)
    v = 5
End Sub

Sub Main()
    Dim a(3) As Long, d() As Long, v
    On Error Resume Next
    Clobber a
    Debug.Print CStr(Err.Number) & " " & CStr(UBound(a))   ' expect: 13 3
    Err.Clear
    v = "text"
    d = v
    Debug.Print CStr(Err.Number)                          ' expect: 13
    Err.Clear
    v = Array(1, 2)
    d = v
    Debug.Print CStr(Err.Number) & " " & CStr(UBound(d))  ' expect: 0 1
    a(1) = 7
    Debug.Print CStr(a(1))                                ' expect: 7
End Sub
