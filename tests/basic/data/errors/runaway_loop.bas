' A loop without end is stopped by the host's statement limit (set by the test driver)
Sub Main()
    Do
    Loop                         ' error: 1000 line 4
End Sub
