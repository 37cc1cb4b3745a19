# The children are in the default namespace, the local declarations unqualified.
set(INSTANCE_VALID FALSE)
# Wine's MSXML refuses the default namespace declaration that the target namespace needs on
# the schema element (setAttributeNode of "xmlns" answers DISP_E_UNKNOWNNAME).
set(WINE_SKIP "the schema element cannot declare a default namespace")
