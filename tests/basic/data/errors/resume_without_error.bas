Sub Main()
    Resume Next                  ' error: 20 line 2
End Sub
