Sub Main()
    Return                       ' error: 3 line 2
End Sub
