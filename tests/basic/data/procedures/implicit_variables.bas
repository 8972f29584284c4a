' Without Option Explicit undeclared names are Variants (or the type of their suffix)
Sub Main()
    x = 5
    y$ = "text"
    z% = 7.6
    Debug.Print TypeName(x), TypeName(y$), CStr(z%)   ' expect: Integer       String        8
End Sub
