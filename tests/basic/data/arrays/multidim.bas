' Multi-dimensional arrays and arrays in Variants
Sub Main()
    Dim m(1 To 3, 1 To 3) As Double, i As Integer, j As Integer, t As Double
    For i = 1 To 3
        For j = 1 To 3
            m(i, j) = i * j
        Next
    Next
    For i = 1 To 3
        t = t + m(i, i)
    Next
    Debug.Print CStr(t)                                ' expect: 14
    Dim v
    v = Array(10, "b", Array(1, 2))
    Debug.Print CStr(v(0)) & v(1) & CStr(v(2)(1))      ' expect: 10b2
    Debug.Print CStr(IsArray(v)), CStr(UBound(v))      ' expect: True          2
End Sub
