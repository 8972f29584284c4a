' Named constants of the library, and conversions of dates and texts
Sub Main()
    Debug.Print Len(vbCrLf) & "|" & Asc(vbCr) & "|" & Asc(vbLf) & "|" & Asc(vbNewLine) & "|" & Asc(vbTab) & "|" & Asc(vbBack) & "|" & Asc(vbFormFeed) & "|" & Asc(vbVerticalTab) & "|" & Len(vbNullChar) & "|" & Asc(vbNullChar) & "|" & Len(vbNullString) ' expect: 2|13|10|10|9|8|12|11|1|0|0
    Debug.Print vbBinaryCompare & "|" & vbTextCompare & "|" & vbSunday & "|" & vbSaturday & "|" & vbUseSystemDayOfWeek & "|" & vbFirstJan1 & "|" & vbFirstFourDays & "|" & vbFirstFullWeek ' expect: 0|1|1|7|0|1|2|3
    Debug.Print vbGeneralDate & "|" & vbLongDate & "|" & vbShortDate & "|" & vbLongTime & "|" & vbShortTime & "|" & vbObjectError & "|" & TypeName(vbObjectError) ' expect: 0|1|2|3|4|-2147221504|Long
    Debug.Print vbEmpty & "|" & vbNull & "|" & vbInteger & "|" & vbString & "|" & vbBoolean & "|" & vbVariant & "|" & vbArray & "|" & (VarType(Array()) = vbArray + vbVariant) ' expect: 0|1|2|8|11|12|8192|True
    Debug.Print CDate("12/31/2024") & "|" & CDate(45000) & "|" & CDate(45000.5) & "|" & CDate("2024-01-05 13:05") & "|" & CDate("1:30 PM") & "|" & TypeName(CVar(5)) & "|" & TypeName(CVar("x")) ' expect: 12/31/2024|03/15/2023|03/15/2023 12:00:00|01/05/2024 13:05:00|13:30:00|Integer|String
    Debug.Print IsDate("2/29/2024") & "|" & IsDate("2/30/2024") & "|" & IsDate(Null) & "|" & IsNumeric("&H10") & "|" & IsNumeric("") & "|" & IsNumeric(Null) & "|" & IsNumeric(True) & "|" & IsNumeric(#1/1/2024#) ' expect: True|False|False|True|False|False|True|False
    Debug.Print CDate("March 5, 2024") & "|" & CDate("5-Mar-2024 1:05 PM") & "|" & DateValue("Friday, January 05, 2024") & "|" & CDate("sep 30 2024") & "|" & IsDate("Mar 2024") & "|" & IsDate("Foo 5, 2024") & "|" & IsDate("March 5") ' expect: 03/05/2024|03/05/2024 13:05:00|01/05/2024|09/30/2024|True|False|False
    Debug.Print (CDate(Format(#2/29/2024#, "Long Date")) = #2/29/2024#) & "|" & (CDate(Format(#2/29/2024 6:07:08 PM#, "General Date")) = #2/29/2024 6:07:08 PM#) ' expect: True|True
    Dim s(1 To 2) As String
    Debug.Print TypeName(s) & "|" & VarType(s) ' expect: String()|8200
    Debug.Print CDate("31/31/2024") ' error: 13 line 13
End Sub
