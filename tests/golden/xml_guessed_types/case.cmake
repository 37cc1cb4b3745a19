# 1.2.3 is "decimal" by the guess, and no decimal by the validators.
set(INSTANCE_VALID FALSE)
