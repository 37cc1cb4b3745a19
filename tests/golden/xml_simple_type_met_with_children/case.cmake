set(STATUS 1)
set(STDERR "^xsdmill: [^\n]*source\\.xml: ContentModel not set\n$")
