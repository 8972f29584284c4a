Sub Main()
    Dim a As Long
    Dim a As String              ' compile error: Duplicate declaration in current scope line 3
End Sub
