' Exponentials, trigonometry and rounding to digits
Sub Main()
    Debug.Print Exp(0) & "|" & Log(1) & "|" & Exp(1) & "|" & Log(Exp(2)) & "|" & Sin(0) & "|" & Cos(0) & "|" & Tan(0) & "|" & Atn(1) * 4 ' expect: 1|0|2.71828182845905|2|0|1|0|3.14159265358979
    Debug.Print IsNull(Exp(Null)) & "|" & TypeName(Sin(1)) & "|" & Round(Sin(3.14159265358979 / 6), 10) ' expect: True|Double|0.5
    Debug.Print Round(2.5) & "|" & Round(3.5) & "|" & Round(-2.5) & "|" & Round(1.2345, 3) & "|" & Round(1.2355, 3) & "|" & Round(2.567, 2) & "|" & Round(1234.5678, 0) ' expect: 2|4|-2|1.234|1.236|2.57|1235
    Debug.Print TypeName(Round(2.5)) & "|" & TypeName(Round(7)) & "|" & TypeName(Round(CCur(2.5))) & "|" & Round(CCur(2.5)) & "|" & Round(CCur(12.345), 2) & "|" & Round(CSng(1.25), 1) & "|" & IsNull(Round(Null)) ' expect: Double|Integer|Currency|2|12.34|1.2|True
    Dim errs(5) As String, i As Integer
    On Error Resume Next
    errs(0) = CStr(Log(0)): errs(0) = errs(0) & Err.Number: Err.Clear
    errs(1) = CStr(Log(-1)): errs(1) = errs(1) & Err.Number: Err.Clear
    errs(2) = CStr(Exp(1000)): errs(2) = errs(2) & Err.Number: Err.Clear
    errs(3) = CStr(Round(1.5, -1)): errs(3) = errs(3) & Err.Number: Err.Clear
    errs(4) = CStr(Sqr(-1)): errs(4) = errs(4) & Err.Number: Err.Clear
    errs(5) = CStr(Sin("x")): errs(5) = errs(5) & Err.Number: Err.Clear
    On Error GoTo 0
    Debug.Print Join(errs, ",") ' expect: 5,5,6,5,5,13
End Sub
