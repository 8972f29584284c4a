Sub Main()
    Dim v, n As Long
    v = "seven"
    n = v + 1                    ' error: 13 line 4
End Sub
