# The children are in the default namespace, the local declarations unqualified.
set(INSTANCE_VALID FALSE)
