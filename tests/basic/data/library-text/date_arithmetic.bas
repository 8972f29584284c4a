' DateAdd, DateDiff and DatePart by interval
Sub Main()
    Debug.Print DateAdd("m", 1, #1/31/2024#) & "|" & DateAdd("yyyy", 1, #2/29/2024#) & "|" & DateAdd("q", 1, #11/30/2024#) & "|" & DateAdd("d", -1, #3/1/2024#) & "|" & DateAdd("ww", 2, #1/1/2024#) & "|" & DateAdd("w", 1, #1/1/2024#) & "|" & DateAdd("y", 1, #12/31/2024#) ' expect: 02/29/2024|02/28/2025|02/28/2025|02/29/2024|01/15/2024|01/02/2024|01/01/2025
    Debug.Print DateAdd("h", 25, #1/1/2024 11:00:00 PM#) & "|" & DateAdd("n", -90, #1/1/2024#) & "|" & DateAdd("s", 61, #1/1/2024#) & "|" & DateAdd("M", -13, #3/31/2024 6:30:00 AM#) ' expect: 01/03/2024|12/31/2023 22:30:00|01/01/2024 00:01:01|02/28/2023 06:30:00
    Debug.Print DateDiff("d", #1/1/2024#, #3/1/2024#) & "|" & DateDiff("d", #3/1/2024#, #1/1/2024#) & "|" & DateDiff("m", #1/31/2024#, #2/1/2024#) & "|" & DateDiff("yyyy", #12/31/2023#, #1/1/2024#) & "|" & DateDiff("q", #3/31/2024#, #4/1/2024#) ' expect: 60|-60|1|1|1
    Debug.Print DateDiff("h", #1/1/2024 11:59:00 PM#, #1/2/2024 12:01:00 AM#) & "|" & DateDiff("n", #1/1/2024 11:59:00 PM#, #1/2/2024 12:01:00 AM#) & "|" & DateDiff("s", #1/1/2024#, #1/1/2024 12:02:00 AM#) & "|" & DateDiff("d", "1/1/2024", "1/2/2024") ' expect: 1|2|120|1
    Debug.Print DateDiff("ww", #1/6/2024#, #1/7/2024#) & "|" & DateDiff("ww", #1/6/2024#, #1/7/2024#, vbMonday) & "|" & DateDiff("w", #1/1/2024#, #1/14/2024#) & "|" & DateDiff("w", #1/1/2024#, #1/15/2024#) & "|" & IsNull(DateDiff("d", Null, #1/1/2024#)) ' expect: 1|0|1|2|True
    Debug.Print DatePart("yyyy", #5/5/2024#) & "|" & DatePart("q", #5/5/2024#) & "|" & DatePart("m", #5/5/2024#) & "|" & DatePart("y", #2/1/2024#) & "|" & DatePart("d", #5/5/2024#) & "|" & DatePart("h", #5/5/2024 7:08:09 PM#) & "|" & DatePart("n", #5/5/2024 7:08:09 PM#) & "|" & DatePart("s", #5/5/2024 7:08:09 PM#) ' expect: 2024|2|5|32|5|19|8|9
    Debug.Print DatePart("w", #1/7/2024#) & "|" & DatePart("w", #1/7/2024#, vbMonday) & "|" & DatePart("ww", #1/7/2024#) & "|" & DatePart("ww", #1/7/2024#, vbMonday, vbFirstFourDays) & "|" & DatePart("ww", #1/1/2021#, vbMonday, vbFirstFourDays) & "|" & DatePart("ww", #1/1/2022#, vbSunday, vbFirstFullWeek) & "|" & DatePart("ww", #12/31/2024#) ' expect: 1|7|2|1|53|52|53
    Dim errs(5) As String
    On Error Resume Next
    errs(0) = DateAdd("x", 1, #1/1/2024#): errs(0) = Err.Number: Err.Clear
    errs(1) = DateAdd("yyyy", 8000, #1/1/2024#): errs(1) = Err.Number: Err.Clear
    errs(2) = DateDiff("d", "soon", #1/1/2024#): errs(2) = Err.Number: Err.Clear
    errs(3) = DatePart("d", #1/1/2024#, 8): errs(3) = Err.Number: Err.Clear
    errs(4) = DateDiff("s", #1/1/100#, #12/31/9999#): errs(4) = Err.Number: Err.Clear
    errs(5) = DateAdd("s", 1E+300, #1/1/2024#): errs(5) = Err.Number: Err.Clear
    On Error GoTo 0
    Debug.Print Join(errs, ",") ' expect: 5,5,13,5,6,5
End Sub
