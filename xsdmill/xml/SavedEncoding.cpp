/*
 * Scans saved bytes from the front for known signatures and returns the class of the first match,
 * or 0. The whole input is searched, not just its opening, and the lowest matching offset wins.
 */
#include "xsdmill/xml/SavedEncoding.h"

#include <cstring>

namespace xsdmill {

namespace {

struct Signature {
    uint8_t bytes[4];
    int encodingClass;
};

// Compared at offsets leaving remainder 0 or 2 when divided by 4.
constexpr Signature FourByteSignatures[] = {
    { { 0x00, 0x00, 0xFE, 0xFF }, 1 },
    { { 0xFF, 0xFE, 0x00, 0x00 }, 2 },
    { { 0x00, 0x00, 0xFF, 0xFE }, 3 },
    { { 0xFE, 0xFF, 0x00, 0x00 }, 4 },
    { { 0x00, 0x3C, 0x00, 0x3F }, 9 },
    { { 0x3C, 0x00, 0x3F, 0x00 }, 10 },
    { { 0x3C, 0x3F, 0x78, 0x6D }, 11 },
    { { 0x4C, 0x6F, 0xA7, 0x94 }, 12 },
    // A less-than sign in the four byte orders of UCS-4.
    { { 0x00, 0x00, 0x00, 0x3C }, 1 },
    { { 0x3C, 0x00, 0x00, 0x00 }, 2 },
    { { 0x00, 0x00, 0x3C, 0x00 }, 8 },
    { { 0x00, 0x3C, 0x00, 0x00 }, 8 },
};

// Compared besides at offsets leaving remainder 2.
constexpr Signature RemainderTwoSignatures[] = {
    { { 0xFE, 0xFF, 0x00, 0x00 }, 5 },
    { { 0xFF, 0xFE, 0x00, 0x00 }, 6 },
};

constexpr uint8_t Utf8Mark[3] = { 0xEF, 0xBB, 0xBF };

} // namespace

int SavedEncodingClass(const std::vector<uint8_t>& bytes)
{
    // Adding 4 to the offset, rather than subtracting it from the size, keeps the unsigned
    // arithmetic from wrapping on short input. Fewer than four bytes give 0.
    for (size_t offset = 0; offset + 4 <= bytes.size(); ++offset) {
        const uint8_t* at = bytes.data() + offset;
        if (offset % 4 == 0 || offset % 4 == 2) {
            for (auto& signature : FourByteSignatures) {
                if (std::memcmp(at, signature.bytes, 4) == 0)
                    return signature.encodingClass;
            }
            if (offset % 4 == 2) {
                for (auto& signature : RemainderTwoSignatures) {
                    if (std::memcmp(at, signature.bytes, 4) == 0)
                        return signature.encodingClass;
                }
            }
        }
        // This mark is tried at odd offsets too, and after the four-byte signatures at even ones.
        // Input starting EF BB BF 3C matches none of those at offset 0 and gives 7 here.
        if (std::memcmp(at, Utf8Mark, 3) == 0)
            return 7;
    }
    return 0;
}

} // namespace xsdmill
