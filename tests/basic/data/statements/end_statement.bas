' End stops the program at once
Sub Stopper()
    Debug.Print "before end"    ' expect: before end
    End
End Sub

Sub Main()
    Stopper
    Debug.Print "never"
End Sub
