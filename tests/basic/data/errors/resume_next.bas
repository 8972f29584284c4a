' On Error Resume Next skips failing statements; On Error GoTo 0 switches it off
Sub Main()
    Dim a(2) As Integer, v
    On Error Resume Next
    a(5) = 1
    Debug.Print CStr(Err.Number)      ' expect: 9
    Err.Clear
    Debug.Print CStr(Err.Number)      ' expect: 0
    v = CInt("abc")
    Debug.Print CStr(Err.Number) & " " & Err.Description  ' expect: 13 Type mismatch
    If 1 / 0 > 0 Then Debug.Print "inside If after error"  ' expect: inside If after error
    On Error GoTo 0
    Debug.Print CStr(Err.Number)      ' expect: 0
    v = 1 / 0                         ' error: 11 line 14
End Sub
