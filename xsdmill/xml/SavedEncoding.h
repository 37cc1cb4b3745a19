#pragma once

// Recognises the encoding of saved document bytes from byte-order marks and the first
// characters of a declaration, to decide whether narrow text can keep the bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xsdmill {

// 0 when nothing is recognised; 7 is UTF-8 with a byte-order mark, 11 a declaration in an
// 8-bit encoding, the others 16- and 32-bit forms.
int SavedEncodingClass(const std::vector<uint8_t>& bytes);

} // namespace xsdmill
