Sub Main()
    Debug.Print "abc
End Sub
' compile error: Expected: " line 2
