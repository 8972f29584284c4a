' Currency keeps all of its digits up to its limits and overflows instead of wrapping
Sub Main()
    Dim top As Currency, c As Currency
    top = 922337203685477.5807@
    Debug.Print CStr(top)                                         ' expect: 922337203685477.5807
    Debug.Print CStr(-top)                                        ' expect: -922337203685477.5807
    Debug.Print CStr(CCur("922337203685477.5807"))                ' expect: 922337203685477.5807
    Debug.Print CStr(CCur(" -922337203685477.5807 "))             ' expect: -922337203685477.5807
    Debug.Print CStr(CCur("1.23456")), CStr(CCur("1.23455"))      ' expect: 1.2346        1.2346
    Debug.Print CStr(CCur("0.00005")), CStr(CCur("2.5E-4"))       ' expect: 0             0.0002
    Debug.Print CStr(CCur("9.2233720368547758E14"))               ' expect: 922337203685477.58
    c = 922337203685477.5806@ + 0.0001@
    Debug.Print CStr(c = top), CStr(c - 1 < top)                  ' expect: True          True
    Debug.Print CStr(top - 0.0001@ = 922337203685477.5806@)       ' expect: True
    Debug.Print CStr(92233720368547.758@ * 10)                    ' expect: 922337203685477.58
    Debug.Print CStr(30370004.9997@ * 30370004.9997@)             ' expect: 922337203681802.997
    Debug.Print Format(top, "#,##0.0000")                         ' expect: 922,337,203,685,477.5807
    Debug.Print Format(-top, "0.000")                             ' expect: -922337203685477.581
    Debug.Print Format(top, "Currency")                           ' expect: $922,337,203,685,477.58
    Debug.Print Format(0.0005@, "0.000"), Format(1.0001@, "0%")   ' expect: 0.001         100%
    c = top + 0.0001@                                             ' error: 6 line 21
End Sub
