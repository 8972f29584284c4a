' Variants widen instead of overflowing; strings and numbers mix
Sub Main()
    Dim a, b, e
    a = 30000: b = 30000
    Debug.Print TypeName(a), CStr(a + b)         ' expect: Integer       60000
    a = 2000000000: b = 2000000000
    Debug.Print TypeName(a + b), CStr(a + b)     ' expect: Double        4000000000
    a = "12": b = 3
    Debug.Print CStr(a + b), TypeName(a + b)     ' expect: 15            Double
    Debug.Print CStr(a & b)                      ' expect: 123
    a = "ab": b = "cd"
    Debug.Print a + b                            ' expect: abcd
    Debug.Print CStr(e + 5), TypeName(e + e)     ' expect: 5             Integer
    Debug.Print "[" & e & "]"                    ' expect: []
    Debug.Print CStr(IsEmpty(e)), CStr(IsEmpty(a)) ' expect: True          False
End Sub
