' Select Case with lists, ranges, Is and Else; the subject is evaluated once
Dim calls As Integer

Function Subject(ByVal v As Integer) As Integer
    calls = calls + 1
    Subject = v
End Function

Sub Main()
    Dim v As Variant
    For Each v In Array(1, 4, 7, 12, 50, -3, "kiwi")
        Select Case v
            Case 1, 2, 3: Debug.Print CStr(v) & " small"
            Case 4 To 9: Debug.Print CStr(v) & " medium"
            Case 10 To 20, 40 To 60: Debug.Print CStr(v) & " ranges"
            Case Is < 0: Debug.Print CStr(v) & " negative"
            Case "apple" To "lemon": Debug.Print v & " fruit"
            Case Else: Debug.Print CStr(v) & " else"
        End Select
    Next
    Select Case Subject(3)
        Case 1
        Case 2
        Case 3: Debug.Print "calls=" & calls
    End Select
    Select Case 99
        Case 1: Debug.Print "never"
    End Select
End Sub
' expect: 1 small
' expect: 4 medium
' expect: 7 medium
' expect: 12 ranges
' expect: 50 ranges
' expect: -3 negative
' expect: kiwi fruit
' expect: calls=1
