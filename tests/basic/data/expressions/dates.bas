' Date arithmetic
Sub Main()
    Dim d As Date
    d = #3/1/2024#
    Debug.Print CStr(d - 1)              ' expect: 02/29/2024
    Debug.Print TypeName(d + 1)          ' expect: Date
    Debug.Print CStr(#1/10/2024# - #1/1/2024#), TypeName(#1/10/2024# - #1/1/2024#) ' expect: 9             Double
    Debug.Print CStr(CDbl(#12/31/1899#)) ' expect: 1
    Debug.Print CStr(CDate(45000))       ' expect: 03/15/2023
    Debug.Print CStr(d + 0.5)            ' expect: 03/01/2024 12:00:00
End Sub
