' Result types of arithmetic follow the operand types
Sub Main()
    Dim i As Integer, l As Long, s As Single, d As Double, c As Currency
    i = 7: l = 100000: s = 1.5: d = 2.25: c = 1.1
    Debug.Print TypeName(i + i)      ' expect: Integer
    Debug.Print TypeName(i + l)      ' expect: Long
    Debug.Print TypeName(l + s)      ' expect: Double
    Debug.Print TypeName(i + s)      ' expect: Single
    Debug.Print TypeName(d * i)      ' expect: Double
    Debug.Print TypeName(i / i)      ' expect: Double
    Debug.Print TypeName(c * 2)      ' expect: Currency
    Debug.Print TypeName(c * d)      ' expect: Double
    Debug.Print TypeName(i \ i)      ' expect: Integer
    Debug.Print TypeName(d \ 2)      ' expect: Long
    Debug.Print TypeName(2 ^ 2)      ' expect: Double
    Debug.Print TypeName(True + True) ' expect: Integer
    Debug.Print CStr(True + True)    ' expect: -2
    Debug.Print CStr(c * 3)          ' expect: 3.3
    Debug.Print CStr(7.5 \ 2)        ' expect: 4
    Debug.Print CStr(8.5 Mod 3)      ' expect: 2
    Debug.Print CStr(0.1 + 0.2)      ' expect: 0.3
    Debug.Print CStr(1 / 3)          ' expect: 0.333333333333333
    Debug.Print CStr(CSng(1) / CSng(3)) ' expect: 0.3333333
    Debug.Print CStr(1E+20 * 10)     ' expect: 1E+21
    Debug.Print CStr(0.00001)        ' expect: 1E-05
End Sub
