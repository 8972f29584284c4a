Const Limit = 10
Sub Main()
    Limit = 11                   ' compile error: Assignment to constant not permitted line 3
End Sub
