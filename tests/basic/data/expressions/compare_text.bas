' Option Compare Text makes = and Like ignore case
Option Compare Text
Sub Main()
    Debug.Print CStr("abc" = "ABC")      ' expect: True
    Debug.Print CStr("a" < "B")          ' expect: True
    Debug.Print CStr("HELLO" Like "h*o") ' expect: True
    Select Case "YES"
        Case "yes": Debug.Print "matched" ' expect: matched
    End Select
End Sub
