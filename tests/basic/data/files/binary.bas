' Get and Put on Binary files: typed variables as their bytes (little-endian), strings as
' their bytes (Get reads as many as the variable holds), Variants with their type first;
' Seek, Loc, LOF and EOF.
Sub Main()
    ChDir Environ("ZK_BASIC_SCRATCH")
    Dim i As Integer, n As Long, d As Double, s As String, v, w, c As Currency, b As Boolean
    Open "data.bin" For Binary As #1
    i = -2: Put #1, , i
    n = 70000: Put #1, , n
    Put #1, , 1.25
    Put #1, , "abc"
    v = "hey": Put #1, , v
    v = 7&: Put #1, , v
    c = 1.5: Put #1, , c
    b = True: Put #1, , b
    Print LOF(1), Loc(1), Seek(1)
    ' expect:  40            40            41 
    Seek #1, 1
    i = 0: n = 0: d = 0: s = "12"
    Get #1, , i: Get #1, , n: Get #1, , d: Get #1, , s
    Print i; n; d; s
    ' expect: -2  70000  1.25 ab
    Get #1, 18, w: Print w; TypeName(w)
    ' expect: heyString
    Get #1, , w: Print w; TypeName(w)
    ' expect:  7 Long
    c = 0: b = False
    Get #1, , c: Get #1, , b: Print c; b; EOF(1)
    ' expect:  1.5 TrueTrue
    ' Reading the bytes of an Integer as a string, and writing over the middle of the file.
    s = "  ": Get #1, 1, s: Print Asc(Left(s, 1)); Asc(Right(s, 1))
    ' expect:  254  255 
    Put #1, 3, 1&
    n = 0: Get #1, 3, n: Print n
    ' expect:  1 
    ' Past the end a Get leaves zeros; the file does not grow.
    n = 5: Get #1, 100, n: Print n; LOF(1)
    ' expect:  0  40 
    Close #1
    Print FileLen("data.bin")
    ' expect:  40 
End Sub
