' Print #, Write #, Input # and Line Input # on text files: the same rules as Print for
' Print #, quoted and #-marked fields for Write #, CR LF written, CR LF, LF and CR read.
Sub Main()
    ChDir Environ("ZK_BASIC_SCRATCH")
    Dim s As String, n As Long, d As Double, b As Boolean, dt As Date, v, i As Integer
    Open "print.txt" For Output As #1
    Print #1, "a"; 1; -2; "b"
    Print #1, "x", "y";
    Print #1, "z"
    Print #1,
    Print #1, 1.5, True, Null
    Close #1
    Open "print.txt" For Input As #1
    Do Until EOF(1)
        Line Input #1, s
        Print "[" & s & "]"
    Loop
    Close #1
    ' expect: [a 1 -2 b]
    ' expect: [x             yz]
    ' expect: []
    ' expect: [ 1.5          True          Null]
    Print FileLen("print.txt")
    ' expect:  64 

    Open "write.txt" For Output As 2
    Write #2, "say, ""hi""", 42, -0.5, True, False, Null, #2024-03-05#, #13:45:10#
    Write #2, #2024-03-05 06:07:08#, , "end"
    Write #2,
    Close 2
    Open "write.txt" For Input As 2
    Line Input #2, s: Print s
    Line Input #2, s: Print s
    Line Input #2, s: Print "[" & s & "]"
    Close 2
    ' expect: "say, "hi"",42,-0.5,#TRUE#,#FALSE#,#NULL#,#2024-03-05#,#13:45:10#
    ' expect: #2024-03-05 06:07:08#,,"end"
    ' expect: []

    ' Input # reads back what Write # wrote, each field by the variable's type.
    Open "fields.txt" For Output As #1
    Write #1, "one, two", 12345678, 2.5, True, #2024-03-05#, "007"
    Write #1, Null, "", 3
    Print #1, "  plain text  ,  17  ,x"
    Close #1
    Open "fields.txt" For Input As #1
    Input #1, s, n, d, b, dt, v
    Print s; "|"; n; "|"; d; "|"; b; "|"; dt = #2024-03-05#; "|"; v; "|"; TypeName(v)
    ' expect: one, two| 12345678 | 2.5 |True|True|007|String
    Input #1, v, s, i
    Print IsNull(v); "|"; s; "|"; i
    ' expect: True|| 3 
    Input #1, s, v, s
    Print "["; s; "]"; v; TypeName(v)
    ' expect: [x] 17 Integer
    Print EOF(1)
    ' expect: True
    Close #1

    ' Lines ending in CR LF, LF or CR, and a last line without an end.
    Open "ends.txt" For Output As #1
    Print #1, "one" & Chr(10) & "two" & Chr(13) & "three" & Chr(13) & Chr(10) & Chr(10) & "last";
    Close #1
    Open "ends.txt" For Input As #1
    Do While Not EOF(1)
        Line Input #1, s
        Print "<" & s & ">";
    Loop
    Print
    Close #1
    ' expect: <one><two><three><><last>

    ' Input(n, #file) reads bytes as they are, line ends included.
    Open "ends.txt" For Input As #1
    s = Input(5, #1): Print Left(s, 3); Asc(Mid(s, 4, 1)); Input$(2, 1)
    ' expect: one 10 wo
    On Error Resume Next
    s = Input(LOF(1), #1): Print Err.Number
    ' expect:  62 
    On Error GoTo 0
    Close #1

    ' Append adds to the end; Input # past the end raises error 62.
    Open "ends.txt" For Append As #1
    Print #1, "more"
    Close #1
    Open "ends.txt" For Input As #1
    On Error GoTo pastEnd
    Do
        Line Input #1, s
    Loop
pastEnd:
    Print Err.Number, s
    ' expect:  62           lastmore
    Close
End Sub
