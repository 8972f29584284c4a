Sub Take(a As Long)
End Sub
Sub Main()
    Take 1, 2                    ' compile error: Wrong number of arguments or invalid property assignment line 4
End Sub
