' Recursion and functions that return values
Function Fib(ByVal n As Long) As Long
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Function Ackermann(ByVal m As Long, ByVal n As Long) As Long
    If m = 0 Then
        Ackermann = n + 1
    ElseIf n = 0 Then
        Ackermann = Ackermann(m - 1, 1)
    Else
        Ackermann = Ackermann(m - 1, Ackermann(m, n - 1))
    End If
End Function

Function Untouched() As String
End Function

Sub Main()
    Debug.Print CStr(Fib(20))             ' expect: 6765
    Debug.Print CStr(Ackermann(2, 3))     ' expect: 9
    Debug.Print "[" & Untouched() & "]"   ' expect: []
End Sub
