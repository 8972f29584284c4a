Option Explicit
Sub Main()
    Dim a As Long
    a = 1
    b = 2                        ' compile error: Variable not defined line 5
End Sub
