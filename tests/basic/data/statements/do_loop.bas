' Do loops with the condition at either end, While/Wend, Exit Do
Sub Main()
    Dim i As Integer
    i = 0
    Do While i < 3
        i = i + 1
    Loop
    Debug.Print "while-top " & i        ' expect: while-top 3
    i = 0
    Do Until i >= 3
        i = i + 1
    Loop
    Debug.Print "until-top " & i        ' expect: until-top 3
    i = 10
    Do
        i = i + 1
    Loop While i < 3
    Debug.Print "while-bottom " & i     ' expect: while-bottom 11
    i = 10
    Do
        i = i + 1
    Loop Until True
    Debug.Print "until-bottom " & i     ' expect: until-bottom 11
    i = 0
    Do
        i = i + 1
        If i = 5 Then Exit Do
    Loop
    Debug.Print "exit " & i             ' expect: exit 5
    i = 0
    While i < 4
        i = i + 2
    Wend
    Debug.Print "wend " & i             ' expect: wend 4
End Sub
