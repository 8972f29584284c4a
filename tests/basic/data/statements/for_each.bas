' For Each visits elements in storage order (first index fastest)
Sub Main()
    Dim a(1 To 2, 1 To 3) As Integer, i As Integer, j As Integer, v, s As String
    For i = 1 To 2
        For j = 1 To 3
            a(i, j) = i * 10 + j
        Next
    Next
    For Each v In a
        s = s & v & " "
    Next
    Debug.Print s                      ' expect: 11 21 12 22 13 23 
    s = ""
    For Each v In Array("x", "y", "z")
        If v = "z" Then Exit For
        s = s & v
    Next
    Debug.Print s                      ' expect: xy
    Dim e() As String
    ReDim e(0 To -1)
    For Each v In e
        Debug.Print "never"
    Next
    Debug.Print "done"                 ' expect: done
End Sub
