set(STATUS 1)
set(STDERR "^xsdmill: [^\n]*source\\.xml: Element does not contain a single text node\n$")
