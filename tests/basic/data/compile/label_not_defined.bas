Sub Main()
    GoTo Nowhere                 ' compile error: Label not defined line 2
End Sub
