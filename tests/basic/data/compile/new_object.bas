' Objects are made by CreateObject; New is refused where it stands.
Sub Main()
    Dim things As New Collection ' compile error: New is not supported; use CreateObject line 3
End Sub
