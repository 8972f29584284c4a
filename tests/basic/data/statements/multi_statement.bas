' Colons, line continuations, comments and Rem
Sub Main()
    Dim a As Integer: a = 1: a = a + _
        1
    Rem a comment
    Debug.Print CStr(a) ' expect: 2
    Debug.Print "it's" & _
                " continued"   ' expect: it's continued
End Sub
