' Format with digit patterns, sections and named number formats
Sub Main()
    Debug.Print Format(1234.567, "#,##0.00") & "|" & Format(0.5, "0%") & "|" & Format(-5, "0;(0)") & "|" & Format(5, "#.##") & "|" & Format(0.5, "#.##") ' expect: 1,234.57|50%|(5)|5.|.5
    Debug.Print Format(12345.678, "0.00E+00") & "|" & Format(0.000123, "0.00E-00") & "|" & Format(1234, "0.0e+0") & "|" & Format(0, "0.00E+00") ' expect: 1.23E+04|1.23E-04|1.2e+3|0.00E+00
    Debug.Print Format(5, "00000") & "|" & Format(5551234567#, "(000) 000-0000") & "|" & Format(1500000, "#,##0,,") & "|" & Format(1234567, "#,##0") & "|" & Format(5, "0,000") ' expect: 00005|(555) 123-4567|2|1,234,567|0,005
    Debug.Print Format(0.125, "0.00") & "|" & Format(2.5, "0") & "|" & Format(-2.5, "0") & "|" & Format(2.675, "0.00") & "|" & Format(9.999, "0.00") & "|" & Format(-0.001, "0.00") ' expect: 0.13|3|-3|2.68|10.00|0.00
    Debug.Print Format(0, "0.0;(0.0);\z\e\r\o") & "|" & Format(-3, "0;;zero") & "|" & Format(1.5, "0.0#") & "|" & Format(1.25, "0.0#") & "|" & Format(123, "\$0") & "|" & Format(7, """No. ""0") ' expect: zero|-3|1.5|1.25|$123|No. 7
    Debug.Print Format(1234.5, "Currency") & "|" & Format(-1234.5, "Currency") & "|" & Format(1234.5, "Fixed") & "|" & Format(1234.5, "Standard") & "|" & Format(0.1234, "Percent") & "|" & Format(1234.5, "Scientific") & "|" & Format(1234.5, "General Number") ' expect: $1,234.50|($1,234.50)|1234.50|1,234.50|12.34%|1.23E+03|1234.5
    Debug.Print Format(0, "Yes/No") & "|" & Format(3, "Yes/No") & "|" & Format(-1, "True/False") & "|" & Format(0, "on/off") & "|" & Format(True, "0") ' expect: No|Yes|True|Off|-1
    Debug.Print Format("1234.5", "#,##0.0") & "|" & Format(1234) & "|" & Format(True) & "|" & IsNull(Format(Null)) & "|" & Format(Null, "0") & "|" & Format(CCur(1.005), "0.00") & "|" & Format(Empty) & "|" ' expect: 1,234.5|1234|True|True||1.01||
    Debug.Print Format(1E+20, "0") & "|" & Format(-1234.5, "#,##0.00") & "|" & Format(12.3, "000.000") ' expect: 100000000000000000000|-1,234.50|012.300
End Sub
