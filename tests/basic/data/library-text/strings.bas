' Searching, replacing, comparing and building strings
Sub Main()
    Debug.Print InStr(1, "aBc", "b", vbTextCompare) & "|" & InStr(1, "aBc", "b", vbBinaryCompare) & "|" & InStr("abc", "") & "|" & IsNull(InStr(Null, "a")) ' expect: 2|0|1|True
    Debug.Print InStrRev("abcabc", "bc") & "|" & InStrRev("abcabc", "bc", 4) & "|" & InStrRev("abc", "") & "|" & InStrRev("abc", "x") & "|" & InStrRev("aXa", "x", -1, 1) & "|" & InStrRev("abc", "a", 4) ' expect: 5|2|3|0|2|0
    Debug.Print Replace("a.b.c", ".", "-") & "|" & Replace("a.b.c", ".", "-", 3) & "|" & Replace("a.b.c", ".", "", 1, 1) & "|" & Replace("ABab", "a", "x", 1, -1, vbTextCompare) & "|" & Replace("abc", "", "x") & "|" & Replace("abc", "b", "x", 9) & "|" ' expect: a-b-c|b-c|ab.c|xBxb|abc||
    Debug.Print Replace("aaa", "a", "aa") & "|" & Replace("abab", "ab", "", 1, 0) ' expect: aaaaaa|abab
    Debug.Print StrComp("abc", "abd") & "|" & StrComp("b", "a") & "|" & StrComp("A", "a") & "|" & StrComp("A", "a", vbTextCompare) & "|" & IsNull(StrComp(Null, "a")) ' expect: -1|1|-1|0|True
    Debug.Print StrReverse("abc") & "|" & StrReverse("héllo") & "|" & StrReverse("") & "|" ' expect: cba|olléh||
    Debug.Print String(3, "ab") & "|" & String(2, 65) & "|" & String(0, "x") & "|" & String(2, ChrW(233)) & "|" & IsNull(String(2, Null)) ' expect: aaa|AA||éé|True
    Debug.Print ChrW(8364) & "|" & AscW(ChrW(8364)) & "|" & Len(ChrW(8364)) & "|" & AscW("A") & "|" & ChrW(128512) & "|" & AscW(ChrW(128512)) ' expect: €|8364|3|65|😀|128512
    Debug.Print Hex(255) & "|" & Hex(-1) & "|" & Hex(-1&) & "|" & Hex(65536) & "|" & Hex(2.5) & "|" & Oct(8) & "|" & Oct(-1) & "|" & IsNull(Hex(Null)) ' expect: FF|FFFF|FFFFFFFF|10000|2|10|177777|True
    Debug.Print Left("abc", 10) & "|" & Right("abc", 0) & "|" & Mid("abc", 2, 0) & "|" & Mid("abcdef", 2, 3) & "|" & Len(123) & "|" & IsNull(Len(Null)) & "|" & IsNull(Left(Null, 1)) ' expect: abc|||bcd|3|True|True
    Debug.Print UCase("ab1") & "|" & LCase("AB1") & "|[" & Trim("  x  ") & "]|" & Space(2) & "|" ' expect: AB1|ab1|[x]|  |
    Debug.Print "[" & Str(0.5) & "][" & Str(-0.5) & "][" & Str(12) & "][" & Str(True) & "][" & Str$("12") & "]" ' expect: [ .5][-.5][ 12][True][ 12]
    Debug.Print UCase("straße àéîõü ÿ ł ωσς жё") & "|" & LCase("ÀÉÎÕÜ Ÿ Ł ΩΣ ЖЁ €") & "|" & InStr(1, "ÉCOLE", "é", vbTextCompare) & "|" & StrComp("Ärger", "ärger", vbTextCompare) ' expect: STRAßE ÀÉÎÕÜ Ÿ Ł ΩΣΣ ЖЁ|àéîõü ÿ ł ωσ жё €|1|0
End Sub
