' Strings cannot grow without bound
Sub Main()
    Dim s As String
    s = Space(1000)
    s = Space(300000000)         ' error: 14 line 5
End Sub
