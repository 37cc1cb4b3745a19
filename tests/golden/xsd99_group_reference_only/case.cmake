# A complex type whose only content is one group reference has no content model the new type
# may be given: the command fails, names the source, and leaves the target as it was.
set(STATUS 1)
set(STDERR "^xsdmill: [^\n]*source\\.xsd: Set the GroupRef property for the cmGroupRef content model")
