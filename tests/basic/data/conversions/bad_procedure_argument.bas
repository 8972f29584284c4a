Sub Main()
    Debug.Print Mid("abc", 0)    ' error: 5 line 2
End Sub
