' For/Next with Step; bounds evaluated once; counter after the loop
Sub Main()
    Dim i As Long, n As Long, s As String, d As Double
    For i = 1 To 10 Step 3
        s = s & i & " "
    Next i
    Debug.Print s & "| after: " & i        ' expect: 1 4 7 10 | after: 13
    s = ""
    For i = 5 To 1 Step -2
        s = s & i
    Next
    Debug.Print s                          ' expect: 531
    n = 3
    For i = 1 To n
        n = 10
    Next
    Debug.Print CStr(i)                    ' expect: 4
    For i = 1 To 0
        Debug.Print "never"
    Next
    Debug.Print CStr(i)                    ' expect: 1
    s = ""
    For d = 0 To 1 Step 0.25
        s = s & d & ";"
    Next
    Debug.Print s                          ' expect: 0;0.25;0.5;0.75;1;
    Dim v
    For v = 1 To 3
        s = TypeName(v)
    Next
    Debug.Print s & " " & v                ' expect: Integer 4
    Dim j As Integer, count As Integer
    For i = 1 To 3
        For j = 1 To 3
            If j = 2 Then Exit For
            count = count + 1
        Next j, i
    Debug.Print CStr(count)                ' expect: 3
End Sub
