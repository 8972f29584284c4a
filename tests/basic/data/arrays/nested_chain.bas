' A long chain of arrays inside arrays is freed without exhausting the stack
Sub Main()
    Dim v, i As Long
    For i = 1 To 300000
        v = Array(v)
    Next
    Debug.Print CStr(UBound(v))      ' expect: 0
    v = Empty
    Debug.Print "freed"              ' expect: freed
End Sub
