' Split, Join and Filter
Sub Main()
    Dim a
    a = Split("a,b,,c", ",")
    Debug.Print UBound(a) & "|" & Join(a, "+") & "|" & TypeName(a) ' expect: 3|a+b++c|String()
    a = Split("a b  c")
    Debug.Print UBound(a) & "|" & Join(a, "/") ' expect: 3|a/b//c
    a = Split("a,b,c", ",", 2)
    Debug.Print UBound(a) & "|" & a(1) ' expect: 1|b,c
    a = Split("aXbxc", "x", -1, vbTextCompare)
    Debug.Print Join(a, "") & "|" & UBound(Split("aXbxc", "x")) ' expect: abc|1
    a = Split("")
    Debug.Print LBound(a) & "|" & UBound(a) & "|" & Join(a, ",") & "|" ' expect: 0|-1||
    a = Split("abc", "")
    Debug.Print UBound(a) & "|" & a(0) & "|" & UBound(Split("abc", ",", 0)) ' expect: 0|abc|-1
    Debug.Print Join(Array(1, 2.5, True)) & "|" & Join(Array(), ",") & "|" & Join(Array("a"), ", ") ' expect: 1 2.5 True||a
    Dim fruit
    fruit = Array("apple", "Berry", "grape")
    Debug.Print Join(Filter(fruit, "ap"), ",") & "|" & Join(Filter(fruit, "ap", False), ",") & "|" & Join(Filter(fruit, "BERRY", True, vbTextCompare), ",") & "|" & UBound(Filter(fruit, "zz")) ' expect: apple,grape|Berry|Berry|-1
    Dim words(1 To 2) As String
    words(1) = "x": words(2) = "y"
    Debug.Print Join(words, "-") ' expect: x-y
    Debug.Print Join("abc") ' error: 13 line 23
End Sub
