' Assignment converts to the declared type with banker's rounding
Sub Main()
    Dim i As Integer, l As Long, s As String, b As Boolean, c As Currency, d As Date, f As Single
    i = 2.5: Debug.Print CStr(i)        ' expect: 2
    i = 3.5: Debug.Print CStr(i)        ' expect: 4
    l = "42": Debug.Print CStr(l)       ' expect: 42
    s = 3.25: Debug.Print s             ' expect: 3.25
    b = 7: Debug.Print CStr(b)          ' expect: True
    b = "false": Debug.Print CStr(b)    ' expect: False
    c = 1 / 3: Debug.Print CStr(c)      ' expect: 0.3333
    d = "2024-02-29": Debug.Print CStr(d) ' expect: 02/29/2024
    f = 1 / 3: Debug.Print CStr(f)      ' expect: 0.3333333
    l = -2.5: Debug.Print CStr(l)       ' expect: -2
End Sub
