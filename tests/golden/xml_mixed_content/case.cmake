# The type is not mixed, and the second "b" follows the "i".
set(INSTANCE_VALID FALSE)
