' Format with text patterns, date patterns and named date formats
Sub Main()
    Debug.Print Format("abc", ">") & "|" & Format("ABC", "<") & "|[" & Format("abc", "@@@@@") & "]|[" & Format("abc", "!@@@@@") & "]|[" & Format("abc", "&&&&&") & "]" ' expect: ABC|abc|[  abc]|[abc  ]|[abc]
    Debug.Print Format("12345", "@@-@@@") & "|" & Format("abcdef", "@@") & "|" & Format("", "@;empty") & "|" & Format("abc", ">@@@") & "|" & Format(42, "@@@@") ' expect: 12-345|abcdef|empty|ABC|  42
    Dim d As Date
    d = #1/5/2024 1:05:09 PM#
    Debug.Print Format(d, "dddd, mmmm d, yyyy") & "|" & Format(d, "ddd dd-mmm-yy") & "|" & Format(d, "m/d/yy") & "|" & Format(d, "yyyy-mm-dd hh:nn:ss") ' expect: Friday, January 5, 2024|Fri 05-Jan-24|1/5/24|2024-01-05 13:05:09
    Debug.Print Format(d, "h:nn:ss AM/PM") & "|" & Format(d, "hh:mm") & "|" & Format(d, "h:mm am/pm") & "|" & Format(d, "h A/P") & "|" & Format(#1/5/2024#, "h AM/PM") & "|" & Format(d, "mm:ss") ' expect: 1:05:09 PM|13:05|1:05 pm|1 P|12 AM|05:09
    Debug.Print Format(d, "q") & "|" & Format(d, "y") & "|" & Format(d, "w") & "|" & Format(d, "ww") & "|" & Format(d, "w", vbMonday) & "|" & Format(d, "\d\a\y d") & "|" & Format(d, """week"" ww") ' expect: 1|5|6|1|5|day 5|week 1
    Debug.Print Format(d, "Long Date") & "|" & Format(d, "Medium Date") & "|" & Format(d, "Short Date") & "|" & Format(d, "Long Time") & "|" & Format(d, "Medium Time") & "|" & Format(d, "Short Time") ' expect: Friday, January 05, 2024|05-Jan-24|01/05/2024|1:05:09 PM|01:05 PM|13:05
    Debug.Print Format(d, "General Date") & "|" & Format(#1/5/2024#, "General Date") & "|" & Format(#1:05:00 PM#, "General Date") & "|" & Format(d, "c") & "|" & Format(d, "ddddd") & "|" & Format(d, "ttttt") ' expect: 01/05/2024 1:05:09 PM|01/05/2024|1:05:00 PM|01/05/2024 1:05:09 PM|01/05/2024|1:05:09 PM
    Debug.Print Format(45000, "yyyy-mm-dd") & "|" & Format("2024-01-05", "dd.mm.yyyy") & "|" & Format(#12/29/1899 6:00:00 AM#, "yyyy-mm-dd hh:nn") ' expect: 2023-03-15|05.01.2024|1899-12-29 06:00
    Debug.Print FormatDateTime(d) & "|" & FormatDateTime(d, vbLongDate) & "|" & FormatDateTime(d, vbShortDate) & "|" & FormatDateTime(d, vbLongTime) & "|" & FormatDateTime(d, vbShortTime) ' expect: 01/05/2024 1:05:09 PM|Friday, January 05, 2024|01/05/2024|1:05:09 PM|13:05
    Debug.Print Format(d, "dddd", 1, 9) ' error: 5 line 14
End Sub
