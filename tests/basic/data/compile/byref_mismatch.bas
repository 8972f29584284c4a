Sub Take(a As Long)
End Sub
Sub Main()
    Dim i As Integer
    Take i                       ' compile error: ByRef argument type mismatch line 5
End Sub
