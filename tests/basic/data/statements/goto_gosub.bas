' GoTo, labels, line numbers, GoSub/Return
Sub Main()
    Dim n As Integer
    n = 0
again:
    n = n + 1
    If n < 3 Then GoTo again
    Debug.Print "n=" & n
    GoSub Greet
    GoSub Greet
    GoTo 100
    Debug.Print "skipped"
100 Debug.Print "line 100"
    Exit Sub
Greet:
    Debug.Print "hello"
    Return
End Sub
' expect: n=3
' expect: hello
' expect: hello
' expect: line 100
