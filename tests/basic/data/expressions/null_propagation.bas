' Null propagates through arithmetic and comparison, not through &
Sub Main()
    Dim n
    n = Null
    Debug.Print CStr(IsNull(n + 1))          ' expect: True
    Debug.Print CStr(IsNull(n = 1))          ' expect: True
    Debug.Print "a" & n & "b"                ' expect: ab
    Debug.Print CStr(IsNull(n & n))          ' expect: True
    Debug.Print CStr(n And False)            ' expect: False
    Debug.Print CStr(n Or True)              ' expect: True
    Debug.Print CStr(IsNull(n And True))     ' expect: True
    If n Then Debug.Print "no" Else Debug.Print "Null counts as False" ' expect: Null counts as False
    Debug.Print CStr(IsNull(Len(n)))         ' expect: True
End Sub
