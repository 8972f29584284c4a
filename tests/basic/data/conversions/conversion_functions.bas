' Conversion functions and their rounding
Sub Main()
    Debug.Print CStr(CInt(2.5)), CStr(CInt(3.5)), CStr(CInt(-2.5))  ' expect: 2             4             -2
    Debug.Print CStr(CLng("  123 ")), CStr(CLng("&H10"))           ' expect: 123           16
    Debug.Print CStr(CDbl("1.5e2")), CStr(CSng("0.1"))              ' expect: 150           0.1
    Debug.Print CStr(CBool("True")), CStr(CBool(0)), CStr(CBool("1")) ' expect: True          False         True
    Debug.Print CStr(CCur(1.23456)), CStr(CCur("2.5"))              ' expect: 1.2346        2.5
    Debug.Print CStr(Int(-2.5)), CStr(Fix(-2.5)), CStr(Int(2.9))    ' expect: -3            -2            2
    Debug.Print Str(42) & "|" & Str(-42)                           ' expect:  42|-42
    Debug.Print CStr(Val("  12abc")), CStr(Val("3.5e1x")), CStr(Val("x")) ' expect: 12            35            0
    Debug.Print CStr(IsNumeric("1e3")), CStr(IsNumeric("abc")), CStr(IsNumeric(Empty)) ' expect: True          False         True
    Debug.Print CStr(IsDate("12/31/2024")), CStr(IsDate("31/31/2024"))  ' expect: True          False
    Debug.Print CStr(VarType(1&)), CStr(VarType("s")), CStr(VarType(Null)) ' expect: 3             8             1
End Sub
