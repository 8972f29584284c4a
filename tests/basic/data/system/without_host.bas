' With no dialogs, programs or command line from the host: MsgBox prints its prompt and
' answers vbOK, InputBox answers its default, Command is empty and Shell cannot start.
Sub Main()
    Dim r
    r = MsgBox("Continue?", vbYesNo + vbQuestion, "Title")
    Print r = vbOK
    ' expect: Continue?
    ' expect: True
    Print "[" & InputBox("Name?", "Title", "Ann") & "][" & InputBox("Name?") & "]"
    ' expect: [Ann][]
    Print "[" & Command & "]"; DoEvents()
    ' expect: [] 0 
    Print Environ("PATH") <> ""; Environ("ZK_SURELY_NOT_SET") = ""; _
          InStr(Environ(1), "=") > 1; Environ(1000000) = ""
    ' expect: TrueTrueTrueTrue
    Sleep 5: Wait 0
    Print vbOKCancel; vbYesNoCancel; vbCritical; vbDefaultButton2; vbYes; vbNo; vbDirectory
    ' expect:  1  3  16  256  6  7  16 
    On Error Resume Next
    Err.Clear: r = Environ(""): Print Err.Number
    ' expect:  5 
    Err.Clear: Sleep -1: Print Err.Number
    ' expect:  5 
    Err.Clear: r = Dir(): Print Err.Number
    ' expect:  5 
    On Error GoTo 0
    r = Shell("true")
    ' error: 5 line 27
End Sub
