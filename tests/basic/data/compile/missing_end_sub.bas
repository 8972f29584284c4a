Sub Main()
    Debug.Print "x"              ' compile error: Expected: End Sub line 3
