' A first program for the ZRN-HV: find home, then move between two positions ten times.
' In the console's main window: Open, Compile, Download, then Run.
PRG 0
HSPD=2000
LSPD=200
ACC=300
DEC=300
HOMEX-
WAITX
ABS
V1 = 0
WHILE V1 < 10
X4000
WAITX
DELAY=100
X0
WAITX
V1 = V1 + 1
ENDWHILE
END
