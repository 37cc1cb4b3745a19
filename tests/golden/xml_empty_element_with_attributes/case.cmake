set(ARGS --namespace urn:x --prefix x)
# The schema has the target namespace of the options; the source is in none.
set(INSTANCE_VALID FALSE)
