' The Mid statement replaces characters in place and never changes the length; LSet and RSet
' fit a text into the variable's length.
Sub Main()
    Dim s As String, v, a(2) As String
    Dim cases, c
    ' start, length (-1: left out), text -> result, starting each time from "abcdef"
    cases = Array(Array(1, -1, "XY", "XYcdef"), Array(2, 3, "XYZW", "aXYZef"), _
                  Array(5, -1, "123456", "abcd12"), Array(6, 1, "Z", "abcdeZ"), _
                  Array(3, 0, "ZZ", "abcdef"), Array(2, 9, "", "abcdef"))
    For Each c In cases
        s = "abcdef"
        If c(1) < 0 Then Mid(s, c(0)) = c(2) Else Mid$(s, c(0), c(1)) = c(2)
        Print s; IIfText(s = c(3))
    Next
    ' expect: XYcdef ok
    ' expect: aXYZef ok
    ' expect: abcd12 ok
    ' expect: abcdeZ ok
    ' expect: abcdef ok
    ' expect: abcdef ok
    v = 12345: Mid(v, 2, 2) = "ab": Print v; TypeName(v)
    ' expect: 1ab45String
    a(1) = "hello": Mid(a(1), 1, 1) = "J": Print a(1)
    ' expect: Jello

    s = "abcd": LSet s = "xy": Print "[" & s & "]"
    ' expect: [xy  ]
    s = "abcd": RSet s = "xy": Print "[" & s & "]"
    ' expect: [  xy]
    s = "ab": LSet s = "wxyz": Print "[" & s & "]"
    ' expect: [wx]
    s = "ab": RSet s = "wxyz": Print "[" & s & "]"
    ' expect: [wx]

    ' Mid(...) on its own is still the function.
    Print Mid("abcdef", 2, 2)
    ' expect: bc

    On Error Resume Next
    s = "abc": Mid(s, 0) = "x": Print Err.Number; s
    ' expect:  5 abc
    Err.Clear: Mid(s, 4) = "x": Print Err.Number; s
    ' expect:  5 abc
    Err.Clear: Mid(s, 1, -1) = "x": Print Err.Number; s
    ' expect:  5 abc
    On Error GoTo 0
    s = "abc"
    Mid(s, 1) = Null
    ' error: 94 line 48
End Sub

Function IIfText(ok As Boolean) As String
    If ok Then IIfText = " ok" Else IIfText = " wrong"
End Function
