' Operator precedence and associativity
Sub Main()
    Debug.Print CStr(2 + 3 * 4)          ' expect: 14
    Debug.Print CStr(-2 ^ 2)             ' expect: -4
    Debug.Print CStr(2 ^ 3 ^ 2)          ' expect: 64
    Debug.Print CStr(2 ^ -1)             ' expect: 0.5
    Debug.Print CStr(7 \ 2 * 2)          ' expect: 1
    Debug.Print CStr(10 Mod 4 * 2)       ' expect: 2
    Debug.Print CStr(1 + 2 & 3 + 4)      ' expect: 37
    Debug.Print CStr(Not 1 = 2)          ' expect: True
    Debug.Print CStr(True Or False And False) ' expect: True
    Debug.Print CStr(1 < 2 = True)       ' expect: True
    Debug.Print CStr((1 + 2) * 3)        ' expect: 9
    Debug.Print CStr(-3 Mod 2)           ' expect: -1
    Debug.Print CStr(10 - 2 - 3)         ' expect: 5
    Debug.Print CStr(2 * 3 / 4)          ' expect: 1.5
End Sub
