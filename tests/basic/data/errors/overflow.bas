' Typed arithmetic overflows where the result type is too small
Sub Main()
    Dim l As Long
    l = 300& * 200
    Debug.Print CStr(l)          ' expect: 60000
    l = 300 * 200                ' error: 6 line 6
End Sub
