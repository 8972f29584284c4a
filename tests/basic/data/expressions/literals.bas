' Literals: suffixes, hex and octal, dates, doubled quotes
Sub Main()
    Debug.Print TypeName(5), TypeName(40000), TypeName(3000000000#)    ' expect: Integer       Long          Double
    Debug.Print TypeName(5&), TypeName(5!), TypeName(5#), TypeName(5@) ' expect: Long          Single        Double        Currency
    Debug.Print CStr(&HFF), CStr(&O17), CStr(&HFFFF), CStr(&HFFFF&)    ' expect: 255           15            -1            65535
    Debug.Print CStr(&H7FFFFFFF)                                       ' expect: 2147483647
    Debug.Print "say ""hi"""                                           ' expect: say "hi"
    Debug.Print CStr(#12/31/2024#)                                     ' expect: 12/31/2024
    Debug.Print CStr(#2024-01-02 13:05:09#)                            ' expect: 01/02/2024 13:05:09
    Debug.Print CStr(#1:30 PM#)                                        ' expect: 13:30:00
    Debug.Print CStr(1.5E3), CStr(2.5D-1), CStr(.5)                    ' expect: 1500          0.25          0.5
End Sub
