' Rnd and Randomize: seeds repeat their sequences, Rnd(0) repeats the last number
Sub Main()
    Dim a As Single, b As Single, c As Single, i As Long, ok As Boolean
    Debug.Print CStr(Rnd(-1)) ' expect: 0.224007
    a = Rnd(-5): b = Rnd
    c = Rnd(-5)
    Debug.Print (a = c) & "|" & (Rnd = b) & "|" & (Rnd(0) = Rnd(0)) & "|" & TypeName(Rnd) ' expect: True|True|True|Single
    Rnd -1
    Randomize 10
    a = Rnd
    Rnd -1
    Randomize 10
    Debug.Print (Rnd = a) ' expect: True
    Randomize
    ok = True
    For i = 1 To 1000
        a = Rnd
        If a < 0 Or a >= 1 Then ok = False
    Next
    Debug.Print ok ' expect: True
End Sub
