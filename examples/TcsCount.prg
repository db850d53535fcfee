' A first program for the ZRN-TC-S: count ten rounds of a tenth of a second in V1 and add them up in V2.
' In the console's main window: Open, Compile, Download, then Run.
PRG 0
V1 = 0
V2 = 0
WHILE V1 < 10
DELAY=100
V1 = V1 + 1
V2 = V2 + V1
ENDWHILE
END
