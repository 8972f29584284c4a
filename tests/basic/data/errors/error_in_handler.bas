' An error inside a handler is not caught by the same handler
Sub Main()
    On Error GoTo Handler
    Error 5
    Exit Sub
Handler:
    Debug.Print "first " & Err.Number   ' expect: first 5
    Dim x As Integer
    x = 40000                           ' error: 6 line 9
End Sub
