Sub Main()
    DoesNotExist 1, 2            ' compile error: Sub or Function not defined line 2
End Sub
