' Defaults.bas: run by the script editor when it starts, while "Load Defaults.Bas" is ticked
' in its File menu. Put here what every session of the editor should do first.
Sub Main
End Sub
