set(SOURCE missing.xml)
set(STATUS 1)
set(STDERR "^xsdmill: Cannot open file [^\n]*missing\\.xml")
# Wine's MSXML names no file in its reason; the command names the source.
set(WINE_STDERR "^xsdmill: [^\n]*missing\\.xml: ")
