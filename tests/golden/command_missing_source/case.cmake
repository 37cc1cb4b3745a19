set(SOURCE missing.xml)
set(STATUS 1)
set(STDERR "^xsdmill: Cannot open file [^\n]*missing\\.xml")
