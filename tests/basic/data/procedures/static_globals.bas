' Static locals keep their values; module variables are shared; Const
Option Explicit
Private counter As Long
Global lastName As String
Public Const Greeting As String = "hi"
Const Doubled = Greeting & Greeting

Function NextId() As Long
    Static id As Long
    id = id + 1
    NextId = id
End Function

Static Function AllStatic() As Long
    Dim n As Long
    n = n + 10
    AllStatic = n
End Function

Sub Count()
    lastName = "count"
    counter = counter + 1
End Sub

Sub Main()
    Dim i As Integer
    For i = 1 To 3
        Count
    Next
    Debug.Print CStr(NextId()) & CStr(NextId()) & CStr(NextId())   ' expect: 123
    Debug.Print CStr(AllStatic()) & " " & CStr(AllStatic())       ' expect: 10 20
    Debug.Print CStr(counter), Doubled, lastName                  ' expect: 3             hihi          count
End Sub
