' Optional parameters with defaults, IsMissing, ParamArray, named arguments
Function Greet(Name As String, Optional Greeting As String = "Hello", Optional Times) As String
    Dim s As String, i As Integer
    If IsMissing(Times) Then Times = 1
    For i = 1 To Times
        s = s & Greeting & ", " & Name & "! "
    Next
    Greet = Trim(s)
End Function

Function Total(ParamArray values()) As Double
    Dim v
    For Each v In values
        Total = Total + v
    Next
End Function

Function CountArgs(ParamArray values()) As Long
    CountArgs = UBound(values) - LBound(values) + 1
End Function

Sub Main()
    Debug.Print Greet("Ann")                          ' expect: Hello, Ann!
    Debug.Print Greet("Bob", "Hi")                    ' expect: Hi, Bob!
    Debug.Print Greet("Cy", , 2)                      ' expect: Hello, Cy! Hello, Cy!
    Debug.Print Greet(Times:=2, Name:="Di")           ' expect: Hello, Di! Hello, Di!
    Debug.Print CStr(Total(1, 2, 3.5))                ' expect: 6.5
    Debug.Print CStr(CountArgs()), CStr(CountArgs(1, "a")) ' expect: 0             2
End Sub
