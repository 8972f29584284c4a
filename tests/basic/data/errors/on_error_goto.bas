' On Error GoTo, Resume, Resume Next, Resume label, Err properties
Sub Main()
    Dim tries As Integer, x As Double
    On Error GoTo Failed
    tries = 0
    x = 10 / tries
    Debug.Print "x=" & x
    Err.Raise 5000, "Mine", "custom"
    Debug.Print "after raise"
    Err.Raise 513
    Debug.Print "unreached"
Done:
    Debug.Print "done, Err=" & Err.Number
    Exit Sub
Failed:
    Select Case Err.Number
        Case 11
            Debug.Print "division: " & Err.Description
            tries = 1
            Resume
        Case 5000
            Debug.Print Err.Source & ": " & Err.Description
            Resume Next
        Case Else
            Debug.Print CStr(Err.Number) & " " & Err.Description
            Resume Done
    End Select
End Sub
' expect: division: Division by zero
' expect: x=10
' expect: Mine: custom
' expect: after raise
' expect: 513 Application-defined or object-defined error
' expect: done, Err=0
