set(ARGS --namespace urn:x --prefix x)
set(INSTANCE_VALID FALSE)
