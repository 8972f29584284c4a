Sub Main()
    Dim v, s As String
    v = Null
    s = v                        ' error: 94 line 4
End Sub
