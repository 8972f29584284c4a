' ByRef is the default and changes the caller's variable, element or field; ByVal copies
Type Pair
    A As Long
    B As Long
End Type

Sub Bump(n As Long)
    n = n + 1
End Sub

Sub BumpCopy(ByVal n As Long)
    n = n + 1
End Sub

Sub SetVariant(v)
    v = "changed"
End Sub

Sub Main()
    Dim x As Long, arr(3) As Long, p As Pair, v
    Bump x: Bump x
    BumpCopy x
    Debug.Print CStr(x)               ' expect: 2
    Bump arr(2)
    Debug.Print CStr(arr(2))          ' expect: 1
    Bump p.B
    Debug.Print CStr(p.B)             ' expect: 1
    Bump (x)
    Debug.Print CStr(x)               ' expect: 2
    Call Bump(x)
    Debug.Print CStr(x)               ' expect: 3
    Bump x + 1
    SetVariant v
    Debug.Print v                     ' expect: changed
End Sub
