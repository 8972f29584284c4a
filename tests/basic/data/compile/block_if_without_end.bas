Sub Main()
    If True Then
        Debug.Print "x"
End Sub                          ' compile error: Block If without End If line 4
