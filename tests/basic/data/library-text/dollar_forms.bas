' The $ forms return a String and do not accept Null
Sub Main()
    Debug.Print Left$("abc", 2) & "|" & Right$("abc", 2) & "|" & Mid$("abcdef", 2, 3) & "|" & UCase$("ab") & "|" & LCase$("AB") & "|" & Trim$("  x ") & "|" & LTrim$(" x") & "|" & RTrim$("x ") ' expect: ab|bc|bcd|AB|ab|x|x|x
    Debug.Print Space$(2) & "|" & Str$(5) & "|" & Chr$(66) & "|" & ChrW$(233) & "|" & String$(2, "z") & "|" & Hex$(255) & "|" & Oct$(8) & "|" & Format$(1.5, "0.00") ' expect:   | 5|B|é|zz|FF|10|1.50
    Debug.Print TypeName(Left$("abc", 1)) & "|" & TypeName(Str$(5)) & "|" & TypeName(Hex$(1)) ' expect: String|String|String
    Debug.Print Len(Date$) & "|" & Len(Time$) & "|" & Mid$(Date$, 3, 1) & Mid$(Time$, 3, 1) ' expect: 10|8|-:
    Debug.Print Left$(Null, 1) ' error: 94 line 7
End Sub
