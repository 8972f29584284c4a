' Assigning an array copies it; arrays are passed by reference
Sub Fill(arr() As Long, ByVal v As Long)
    Dim i As Long
    For i = LBound(arr) To UBound(arr)
        arr(i) = v
    Next
End Sub

Sub Grow(arr() As Long)
    ReDim Preserve arr(UBound(arr) + 2)
End Sub

Function MakeArray() As Variant
    Dim t(2) As Long
    t(1) = 7
    MakeArray = t
End Function

Sub Main()
    Dim a() As Long, b() As Long, v
    ReDim a(2)
    Fill a, 4
    b = a
    b(0) = 99
    Debug.Print CStr(a(0)) & " " & CStr(b(0))       ' expect: 4 99
    Grow a
    Debug.Print CStr(UBound(a))                     ' expect: 4
    v = MakeArray()
    Debug.Print CStr(v(1)) & " " & TypeName(v)      ' expect: 7 Long()
    v(1) = 8
    Debug.Print CStr(v(1))                          ' expect: 8
End Sub
