' With blocks over records, nested With
Type Inner
    Value As Long
End Type
Type Outer
    Name As String
    Child As Inner
End Type

Sub Main()
    Dim o As Outer
    With o
        .Name = "box"
        With .Child
            .Value = 42
        End With
        Debug.Print .Name & " " & .Child.Value    ' expect: box 42
    End With
    Debug.Print CStr(o.Child.Value)               ' expect: 42
End Sub
