' Runaway recursion ends with Out of stack space, not a crash
Function Deep(ByVal n As Long) As Long
    Deep = Deep(n + 1) + 1       ' error: 28 line 3
End Function
Sub Main()
    Debug.Print CStr(Deep(0))
End Sub
