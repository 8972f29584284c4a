' Logical operators: bitwise on numbers, Boolean on Booleans
Sub Main()
    Debug.Print CStr(12 And 10), CStr(12 Or 3), CStr(12 Xor 10)   ' expect: 8             15            6
    Debug.Print CStr(Not 0), CStr(Not True), CStr(Not 5)          ' expect: -1            False         -6
    Debug.Print CStr(True Eqv False), CStr(False Imp False)       ' expect: False         True
    Debug.Print CStr(True Imp False), CStr(5 Eqv 5)               ' expect: False         -1
    Debug.Print TypeName(True And False), TypeName(1 And True)    ' expect: Boolean       Integer
End Sub
