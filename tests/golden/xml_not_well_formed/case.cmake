# The message names the file and the line.
set(STATUS 1)
set(STDERR "^xsdmill: [^\n]*source\\.xml: [^\n]*\nLine: 4\r?\n</r>")
# Wine's MSXML gives no reason and no line.
set(WINE_STDERR "^xsdmill: [^\n]*source\\.xml: [^\n]*\nLine: [0-9]+")
