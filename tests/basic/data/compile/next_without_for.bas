Sub Main()
    Dim i As Integer
    Next i                       ' compile error: Next without For line 3
End Sub
