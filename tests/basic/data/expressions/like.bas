' Like patterns
Sub Main()
    Debug.Print CStr("abc" Like "a?c")        ' expect: True
    Debug.Print CStr("abc" Like "a*")         ' expect: True
    Debug.Print CStr("abc" Like "*b*")        ' expect: True
    Debug.Print CStr("a1c" Like "a#c")        ' expect: True
    Debug.Print CStr("abc" Like "a#c")        ' expect: False
    Debug.Print CStr("b" Like "[a-c]")        ' expect: True
    Debug.Print CStr("d" Like "[!a-c]")       ' expect: True
    Debug.Print CStr("ABC" Like "abc")        ' expect: False
    Debug.Print CStr("" Like "*")             ' expect: True
    Debug.Print CStr("aaaaaaaaaaaaaaaaaaaaaaaaaaaaab" Like "*a*a*a*a*a*a*c") ' expect: False
    Debug.Print CStr("x*y" Like "x[*]y")      ' expect: True
End Sub
