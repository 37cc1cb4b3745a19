# The inner "part" is merged into partType while that type is being filled, and declares
# "part" there as the simple type guessed for the innermost one; the outer "part" finds that
# declaration rather than adding a second one of the same name. The middle "part" then holds
# an element where the schema allows only text.
set(INSTANCE_VALID FALSE)
