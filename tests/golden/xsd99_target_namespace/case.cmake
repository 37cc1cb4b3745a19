# The caller's namespace and prefix; the 1999 schema's own target namespace is not carried over.
set(ARGS --namespace urn:po --prefix po)
