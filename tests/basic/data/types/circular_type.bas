' A type that contains itself through another type has no end
Type A                           ' compile error: Circular type definition line 2
    Other As B
End Type
Type B
    Back As A
End Type
Sub Main()
End Sub
