Sub Take(a As Long, b As Long)
End Sub
Sub Main()
    Take 1                       ' compile error: Argument not optional line 4
End Sub
