' Dir with patterns and attributes, Kill with patterns, FileCopy, Name, MkDir, ChDir, CurDir,
' RmDir, FileLen, FileDateTime, GetAttr and SetAttr.
Sub Main()
    Dim root As String, f
    root = Environ("ZK_BASIC_SCRATCH")
    ChDir root
    Print CurDir = root
    ' expect: True
    MkDir "sub"
    For Each f In Array("b.txt", "A.TXT", "c.log", "noext", ".hidden", "sub/in.txt")
        Open f For Output As #1: Print #1, f: Close #1
    Next

    ' A search lists names in order; Dir() goes on with it and gives "" at the end.
    Print List(Dir("*.txt"))
    ' expect: A.TXT b.txt
    Print List(Dir("?.*"))
    ' expect: A.TXT b.txt c.log
    Print List(Dir("*.*"))
    ' expect: A.TXT b.txt c.log noext
    Print List(Dir("*", vbDirectory))
    ' expect: A.TXT b.txt c.log noext sub
    Print List(Dir("*", vbHidden))
    ' expect: .hidden A.TXT b.txt c.log noext
    Print List(Dir(root & "/sub/"))
    ' expect: in.txt
    Print "[" & Dir("c.log") & "][" & Dir("missing") & "][" & Dir("sub") & "][" & _
          Dir("sub", vbDirectory) & "]"
    ' expect: [c.log][][][sub]
    Print "[" & Dir("nowhere/*") & "]"
    ' expect: []

    Print FileLen("b.txt"), FileLen("sub/in.txt")
    ' expect:  7             12 
    Print FileDateTime("b.txt") > #1/1/2020#
    ' expect: True
    Print GetAttr("b.txt"), GetAttr("sub"), GetAttr(".hidden")
    ' expect:  32            16            34 
    SetAttr "b.txt", vbReadOnly
    Print GetAttr("b.txt") And vbReadOnly
    ' expect:  1 
    SetAttr "b.txt", vbNormal
    Print GetAttr("b.txt")
    ' expect:  32 

    ' Copy, rename, folders, and Kill with a pattern.
    FileCopy "b.txt", "sub/copy.txt"
    Name "sub/copy.txt" As "moved.txt"
    Print List(Dir("*.txt"))
    ' expect: A.TXT b.txt moved.txt
    ChDir "sub"
    Print Mid(CurDir, Len(root) + 1)
    ' expect: /sub
    Open "here.txt" For Output As #1: Close #1
    ChDir ".."
    Print Dir("sub/here.txt")
    ' expect: here.txt
    Kill "sub/*.txt"
    RmDir "sub"
    Kill "*.TXT"
    Print List(Dir("*", vbDirectory))
    ' expect: c.log noext
End Sub

' The names of a search that has just begun with `first`.
Function List(first As String) As String
    Dim name As String
    name = first
    Do While name <> ""
        If List <> "" Then List = List & " "
        List = List & name
        name = Dir()
    Loop
End Function
