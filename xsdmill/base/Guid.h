#pragma once

#include <cstdint>

namespace xsdmill {

// A 16-byte class or interface identifier, laid out as the platform's GUID.
struct Guid {
    uint32_t Data1 { 0 };
    uint16_t Data2 { 0 };
    uint16_t Data3 { 0 };
    uint8_t Data4[8] {};

    bool IsNull() const { return *this == Guid {}; }
    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace xsdmill
