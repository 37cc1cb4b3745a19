# The 1999 translator takes only what it can read: a source that does not parse is no 1999
# schema, and no other translator takes ".xsd".
set(STATUS 3)
set(STDERR "no translator accepts [^\n]*source\\.xsd")
