' Print formats numbers with a sign blank and a trailing blank; , moves to 14-column zones
Sub Main()
    Print "[" ; 5 ; "]"             ' expect: [ 5 ]
    Print "[" ; -5 ; "]"            ' expect: [-5 ]
    Print "a", "b"                  ' expect: a             b
    Print "x";
    Print "y"                       ' expect: xy
    Print True; Null                ' expect: TrueNull
    Print                           ' expect:
    Debug.Print 1.5; "|"            ' expect:  1.5 |
End Sub
