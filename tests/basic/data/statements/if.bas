' Block and single-line If
Sub Main()
    Dim i As Integer
    For i = 1 To 4
        If i = 1 Then
            Debug.Print "one"
        ElseIf i = 2 Then
            Debug.Print "two"
        ElseIf i = 3 Then
        Else
            Debug.Print "other"
        End If
    Next
    If i = 5 Then Debug.Print "five" Else Debug.Print "not five"
    If i > 100 Then Debug.Print "big": Debug.Print "still big"
    If i < 100 Then Debug.Print "a": Debug.Print "b" Else Debug.Print "c"
    If i Then Debug.Print "nonzero is true"
End Sub
' expect: one
' expect: two
' expect: other
' expect: five
' expect: a
' expect: b
' expect: nonzero is true
