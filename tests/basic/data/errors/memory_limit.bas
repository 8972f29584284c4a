' Arrays cannot take all memory
Sub Main()
    Dim a()
    ReDim a(1 To 200000000)      ' error: 7 line 4
End Sub
