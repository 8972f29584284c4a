' Comparisons of numbers, strings and mixed Variants
Sub Main()
    Dim v, s
    Debug.Print CStr("abc" < "abd"), CStr("B" < "a"), CStr("a" = "A")  ' expect: True          True          False
    Debug.Print CStr(2 < 10), CStr("2" < "10")                         ' expect: True          False
    v = 10: s = "9"
    Debug.Print CStr(v > s)                                            ' expect: True
    s = "x"
    Debug.Print CStr(v < s)                                            ' expect: True
    Debug.Print CStr(1.5 >= 1.5), CStr(3 <> 3)                         ' expect: True          False
    Debug.Print CStr(#1/2/2020# > #1/1/2020#)                          ' expect: True
End Sub
