' Erl gives the last line number at or before the failing statement in the procedure that
' handles the error, 0 when there is none; Err.Clear and Resume reset it.
Sub Main()
    On Error GoTo handler
    Dim k As Integer
    Error 5
10  k = 1
    Error 5
20  k = 2
    Error 5
    k = 3
30  Fails
    k = 4
    Err.Raise 6
    Err.Clear
    Print "after clear " & Erl
    ' expect: 0 5
    ' expect: 10 5
    ' expect: 20 5
    ' expect: 30 5
    ' expect: 30 6
    ' expect: after clear 0
    Exit Sub
handler:
    Print Erl & " " & Err.Number
    Resume Next
End Sub

Sub Fails()
100 Error 5
End Sub
