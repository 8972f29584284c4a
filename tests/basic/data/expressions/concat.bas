' & joins values as text; appending in a loop
Sub Main()
    Dim s As String, i As Long, v
    s = "n=" & 5 & ";" & True & ";" & 1.5
    Debug.Print s                           ' expect: n=5;True;1.5
    For i = 1 To 1000
        s = s & "x"
    Next
    Debug.Print CStr(Len(s))                ' expect: 1012
    v = "a"
    For i = 1 To 3
        v = v & i
    Next
    Debug.Print v                           ' expect: a123
    Dim t As String
    t = s
    s = s & "y"
    Debug.Print CStr(Len(t)), CStr(Len(s))  ' expect: 1012          1013
End Sub
