' Now, Date, Time and Timer agree with each other and stay in their ranges
Sub Main()
    Dim n As Date, t As Single
    n = Now
    t = Timer
    Debug.Print TypeName(Now) & "|" & TypeName(Date) & "|" & TypeName(Time) & "|" & TypeName(Timer) ' expect: Date|Date|Date|Single
    Debug.Print (Year(n) >= 2000) & "|" & (Abs(Date - DateValue(n)) <= 1) & "|" & (Time >= 0 And Time < 1) & "|" & (t >= 0 And t < 86400) & "|" & (Int(Date) = Date) ' expect: True|True|True|True|True
    Debug.Print (Abs(TimeValue(n) * 86400 - t) < 5 Or t < 5 Or t > 86395) & "|" & (Len(CStr(Date)) = 10) ' expect: True|True
End Sub
