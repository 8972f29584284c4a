' An error in a callee without a handler goes to the caller's handler
Function Inner(ByVal n As Long) As Long
    Inner = 100 \ n
End Function

Function Middle(ByVal n As Long) As Long
    Middle = Inner(n) + 1
End Function

Sub Main()
    On Error GoTo Handler
    Debug.Print CStr(Middle(4))       ' expect: 26
    Debug.Print CStr(Middle(0))
    Debug.Print "resumed here"
    Exit Sub
Handler:
    Debug.Print "caught " & Err.Number

    Resume Next
End Sub
' expect: caught 11
' expect: resumed here
