' Building dates from parts, taking them apart, and the names of months and days
Sub Main()
    Debug.Print DateSerial(2024, 14, 1) & "|" & DateSerial(2024, 3, 0) & "|" & DateSerial(2024, 1, -1) & "|" & DateSerial(24, 1, 1) & "|" & DateSerial(99, 1, 1) & "|" & DateSerial(2024, 0, 1) & "|" & DateSerial(2023, 2, 29) ' expect: 02/01/2025|02/29/2024|12/30/2023|01/01/2024|01/01/1999|12/01/2023|03/01/2023
    Debug.Print TimeSerial(12, 30, 0) & "|" & TimeSerial(0, 90, 0) & "|" & TimeSerial(25, 0, 0) & "|" & TimeSerial(-1, 0, 0) & "|" & TypeName(TimeSerial(1, 2, 3)) ' expect: 12:30:00|01:30:00|12/31/1899 01:00:00|12/29/1899 23:00:00|Date
    Debug.Print DateValue("1/5/2024 13:05") & "|" & TimeValue("1/5/2024 13:05") & "|" & TimeValue("1:05 PM") & "|" & DateValue(#1/5/2024 1:05:00 PM#) & "|" & DateValue("2024-01-05") ' expect: 01/05/2024|13:05:00|13:05:00|01/05/2024|01/05/2024
    Dim d As Date
    d = #1/5/2024 1:05:09 PM#
    Debug.Print Year(d) & "|" & Month(d) & "|" & Day(d) & "|" & Hour(d) & "|" & Minute(d) & "|" & Second(d) & "|" & Year("3/4/2025") & "|" & IsNull(Month(Null)) & "|" & TypeName(Day(d)) ' expect: 2024|1|5|13|5|9|2025|True|Integer
    Debug.Print Year(#12/29/1899 6:00:00 AM#) & "|" & Day(#12/29/1899 6:00:00 AM#) & "|" & Hour(#12/29/1899 6:00:00 AM#) & "|" & Hour(45000.75) ' expect: 1899|29|6|18
    Debug.Print Weekday(#1/7/2024#) & "|" & Weekday(#1/7/2024#, vbMonday) & "|" & Weekday(#1/5/2024#, vbUseSystemDayOfWeek) & "|" & Weekday(#12/30/1899#) & "|" & Weekday(#12/29/1899#) ' expect: 1|7|6|7|6
    Debug.Print MonthName(1) & "|" & MonthName(12, True) & "|" & WeekdayName(1) & "|" & WeekdayName(1, True, vbMonday) & "|" & WeekdayName(7, False, vbMonday) & "|" & WeekdayName(3, True) ' expect: January|Dec|Sunday|Mon|Sunday|Tue
    Dim errs(5) As String
    On Error Resume Next
    errs(0) = MonthName(13): errs(0) = Err.Number: Err.Clear
    errs(1) = WeekdayName(0): errs(1) = Err.Number: Err.Clear
    errs(2) = DateSerial(10000, 1, 1): errs(2) = Err.Number: Err.Clear
    errs(3) = DateValue("abc"): errs(3) = Err.Number: Err.Clear
    errs(4) = Weekday(#1/1/2024#, 8): errs(4) = Err.Number: Err.Clear
    errs(5) = DateSerial(Null, 1, 1): errs(5) = Err.Number: Err.Clear
    On Error GoTo 0
    Debug.Print Join(errs, ",") ' expect: 5,5,5,13,5,94
End Sub
