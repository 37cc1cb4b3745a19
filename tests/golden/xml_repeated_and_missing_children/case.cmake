# "tag" first occurs in the second book and stays required, so the first book lacks it.
set(INSTANCE_VALID FALSE)
