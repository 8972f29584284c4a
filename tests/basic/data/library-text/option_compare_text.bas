' Under Option Compare Text the string functions ignore case unless told otherwise
Option Compare Text
Sub Main()
    Debug.Print InStr("ABC", "b") & "|" & InStr(1, "ABC", "b", vbBinaryCompare) & "|" & InStrRev("ABC", "b") & "|" & StrComp("A", "a") & "|" & StrComp("A", "a", vbBinaryCompare) & "|" & StrComp("A", "a", vbUseCompareOption) ' expect: 2|0|2|0|-1|0
    Debug.Print Replace("AbA", "a", "x") & "|" & UBound(Split("aXb", "x")) & "|" & UBound(Filter(Array("Apple"), "apple")) ' expect: xbx|1|0
End Sub
