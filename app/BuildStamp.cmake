# Writes the build stamp source when the build runs (not when it is configured).
string(TIMESTAMP STAMP_YMD "%Y%m%d")
string(TIMESTAMP STAMP_H "%H")
string(TIMESTAMP STAMP_M "%M")
string(TIMESTAMP STAMP_S "%S")
# "1" prefixed and 100 taken away: no leading zero is ever read as octal
math(EXPR STAMP_TIME "(1${STAMP_H} - 100) * 3600 + (1${STAMP_M} - 100) * 60 + (1${STAMP_S} - 100)")
set(STAMP_DATE ${STAMP_YMD})
configure_file(${SRC} ${DST} @ONLY)
