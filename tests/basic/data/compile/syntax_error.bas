Sub Main()
    Dim x As Long
    x = (1 + 2                   ' compile error: Expected: ) line 3
End Sub
