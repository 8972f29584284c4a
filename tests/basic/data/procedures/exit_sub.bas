' Exit Sub and Exit Function leave at once; a Function called as a statement
Function FirstOver(limit As Long) As Long
    Dim i As Long
    For i = 1 To 100
        If i * i > limit Then
            FirstOver = i
            Exit Function
        End If
    Next
    FirstOver = -1
End Function

Sub Report(ByVal n As Long)
    If n < 0 Then Exit Sub
    Debug.Print "n=" & n
End Sub

Sub Main()
    Report FirstOver(50)      ' expect: n=8
    Report -1
    FirstOver 10
    Debug.Print "done"        ' expect: done
End Sub
