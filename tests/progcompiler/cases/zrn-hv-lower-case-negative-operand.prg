' MOD:ZRN-HV
PRG 0
while -5 < v1
v1=v1-1
endwhile
END
