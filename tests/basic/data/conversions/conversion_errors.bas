Sub Main()
    Dim i As Integer
    i = CInt(32767.4)
    Debug.Print CStr(i)          ' expect: 32767
    i = CInt(32767.6)            ' error: 6 line 5
End Sub
