' An unhandled error names the innermost line
Sub Level2()
    Dim a(1) As String
    a(2) = "x"                  ' error: 9 line 4
End Sub
Sub Main()
    Debug.Print "start"         ' expect: start
    Level2
End Sub
