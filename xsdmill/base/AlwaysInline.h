#pragma once

// Asks the compiler to inline a small function at every call, where its own measure of the
// caller's size would not: for the few steps that run once per node of a large document.
#if defined(__GNUC__)
#define XSDMILL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define XSDMILL_ALWAYS_INLINE
#endif
