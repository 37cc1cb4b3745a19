#pragma once

// A text that never changes, counted, so that the many objects of a document that need the
// same one (the namespace the items of a list default to) share one copy that lives as long as
// the last of them.

#include "xsdmill/base/Interface.h"
#include "xsdmill/base/Text.h"

#include <utility>

namespace xsdmill {

class SharedText final : public RefCounted {
public:
    explicit SharedText(WideString text)
        : m_text(std::move(text))
    {
    }
    const WideString& Text() const { return m_text; }

private:
    const WideString m_text;
};

} // namespace xsdmill
