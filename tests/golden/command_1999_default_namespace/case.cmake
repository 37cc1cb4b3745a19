set(STATUS 3)
set(STDERR "no translator accepts [^\n]*source\\.xsd")
