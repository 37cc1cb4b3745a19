# The children are in the default namespace, the local declarations unqualified.
set(INSTANCE_VALID FALSE)
# Wine's MSXML cannot hand out a default namespace declaration from an attribute map (item()
# answers E_OUTOFMEMORY), so no element that has one can list its attributes there.
set(WINE_SKIP "the attribute list of an element with xmlns=\"…\" cannot be read")
