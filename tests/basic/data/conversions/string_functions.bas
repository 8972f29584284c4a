' Core string functions
Sub Main()
    Dim s As String
    s = "Hello, World"
    Debug.Print Left(s, 5) & "|" & Right(s, 5) & "|" & Mid(s, 8) & "|" & Mid(s, 8, 3) ' expect: Hello|World|World|Wor
    Debug.Print CStr(InStr(s, "o")), CStr(InStr(6, s, "o")), CStr(InStr(s, "z"))       ' expect: 5             9             0
    Debug.Print CStr(InStr(1, s, "WORLD", 1))                                          ' expect: 8
    Debug.Print UCase(s) & " " & LCase("ABC")                                          ' expect: HELLO, WORLD abc
    Debug.Print "[" & Trim("  a b  ") & "][" & LTrim("  a") & "][" & RTrim("a  ") & "]" ' expect: [a b][a][a]
    Debug.Print CStr(Asc("A")) & Chr(66) & CStr(Len(Space(3)))                         ' expect: 65B3
    Debug.Print "[" & Mid(s, 50) & "]"                                                 ' expect: []
End Sub
