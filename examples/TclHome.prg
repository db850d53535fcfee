' A first program for the ZRN-TC-L: find home, then count ten rounds of a tenth of a second in V1.
' In the console's main window: Open, Compile, Download, then Run.
PRG 0
HSPD=2000
DEC=300
HOMEX+
WAITX
V1 = 0
WHILE V1 < 10
DELAY=100
V1 = V1 + 1
ENDWHILE
END
