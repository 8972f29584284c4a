' The errors of the file statements and functions, each with its number.
Sub Main()
    ChDir Environ("ZK_BASIC_SCRATCH")
    Dim s As String
    MkDir "folder"
    Open "folder/inside.txt" For Output As #1: Print #1, "x": Close #1
    Open "one.txt" For Output As #1: Close #1

    On Error Resume Next
    Err.Clear: Open "missing.txt" For Input As #1: Report "open missing file"
    Err.Clear: Open "nowhere/x.txt" For Output As #1: Report "open in missing folder"
    Err.Clear: Open "folder" For Input As #1: Report "open a folder"
    Err.Clear: Open "" For Input As #1: Report "open empty name"
    Err.Clear: Open "one.txt" For Input As #0: Report "file number 0"
    Err.Clear: Open "one.txt" For Input As #512: Report "file number 512"
    Err.Clear: Open "one.txt" For Random As #1: Report "random"
    Err.Clear: Print #3, "x": Report "print to a closed number"
    Err.Clear: s = EOF(4): Report "EOF of a closed number"

    Open "one.txt" For Input As #1
    Err.Clear: Open "other.txt" For Output As #1: Report "number already open"
    Err.Clear: Open "one.txt" For Output As #2: Report "file open for reading, then writing"
    Err.Clear: Open "one.txt" For Input As #2: Report "open twice for reading"
    Close #2
    Err.Clear: Print #1, "x": Report "print to an input file"
    Err.Clear: Line Input #1, s: Report "read past the end"
    Err.Clear: Get #1, , s: Report "get from an input file"
    Err.Clear: Kill "one.txt": Report "kill an open file"
    Err.Clear: Name "one.txt" As "two.txt": Report "rename an open file"
    Err.Clear: FileCopy "one.txt", "copy.txt": Report "copy an open file"
    Close #1
    Open "one.txt" For Output As #1
    Err.Clear: Input #1, s: Report "input from an output file"
    Close

    Err.Clear: Kill "missing.txt": Report "kill missing file"
    Err.Clear: Kill "*.nothing": Report "kill matching nothing"
    Err.Clear: Kill "folder": Report "kill a folder"
    Err.Clear: Name "missing.txt" As "x.txt": Report "rename missing file"
    Err.Clear: Name "one.txt" As "folder/inside.txt": Report "rename onto existing"
    Err.Clear: Name "one.txt" As "nowhere/x.txt": Report "rename into missing folder"
    Err.Clear: FileCopy "missing.txt", "x.txt": Report "copy missing file"
    Err.Clear: FileCopy "one.txt", "nowhere/x.txt": Report "copy into missing folder"
    Err.Clear: MkDir "folder": Report "make existing folder"
    Err.Clear: MkDir "nowhere/new": Report "make folder in missing folder"
    Err.Clear: RmDir "folder": Report "remove non-empty folder"
    Err.Clear: RmDir "nowhere": Report "remove missing folder"
    Err.Clear: ChDir "nowhere": Report "change to missing folder"
    Err.Clear: s = FileLen("missing.txt"): Report "length of missing file"
    Err.Clear: s = GetAttr("nowhere/x"): Report "attributes in missing folder"
    Err.Clear: s = FileDateTime("missing.txt"): Report "time of missing file"
    Err.Clear: s = FreeFile(2): Report "FreeFile(2)"
    ' expect: open missing file 53
    ' expect: open in missing folder 76
    ' expect: open a folder 75
    ' expect: open empty name 52
    ' expect: file number 0 52
    ' expect: file number 512 52
    ' expect: random 5
    ' expect: print to a closed number 52
    ' expect: EOF of a closed number 52
    ' expect: number already open 55
    ' expect: file open for reading, then writing 55
    ' expect: open twice for reading 0
    ' expect: print to an input file 54
    ' expect: read past the end 62
    ' expect: get from an input file 54
    ' expect: kill an open file 75
    ' expect: rename an open file 75
    ' expect: copy an open file 70
    ' expect: input from an output file 54
    ' expect: kill missing file 53
    ' expect: kill matching nothing 53
    ' expect: kill a folder 53
    ' expect: rename missing file 53
    ' expect: rename onto existing 58
    ' expect: rename into missing folder 76
    ' expect: copy missing file 53
    ' expect: copy into missing folder 76
    ' expect: make existing folder 75
    ' expect: make folder in missing folder 76
    ' expect: remove non-empty folder 75
    ' expect: remove missing folder 76
    ' expect: change to missing folder 76
    ' expect: length of missing file 53
    ' expect: attributes in missing folder 76
    ' expect: time of missing file 53
    ' expect: FreeFile(2) 5
    On Error GoTo 0
    Open "missing.txt" For Input As #1
    ' error: 53 line 90
End Sub

Sub Report(what As String)
    Print what & " " & Err.Number
End Sub
