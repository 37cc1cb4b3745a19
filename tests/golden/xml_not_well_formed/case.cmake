# The message names the file and the line.
set(STATUS 1)
set(STDERR "^xsdmill: [^\n]*source\\.xml: [^\n]*\nLine: 4\r?\n</r>")
