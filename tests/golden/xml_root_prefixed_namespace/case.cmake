# Local declarations are unqualified, while the source qualifies its children and attribute.
set(INSTANCE_VALID FALSE)
