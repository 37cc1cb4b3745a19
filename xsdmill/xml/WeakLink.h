#pragma once

// Non-owning links to documents and collections that read as empty once their target is gone,
// so that an object kept alive from outside never follows a dangling pointer to a document or
// collection destroyed before it. A target has one anchor, shared by all the links to it and
// made when the first link is; a link is one counted pointer to the anchor.

#include "xsdmill/base/Interface.h"
#include "xsdmill/base/Ref.h"

namespace xsdmill {

class WeakTarget;

// Shared between a target and the links to it; the target clears it when it goes.
class WeakAnchor final : public RefCounted {
public:
    explicit WeakAnchor(WeakTarget* target)
        : m_target(target)
    {
    }
    WeakTarget* Target() const { return m_target; }
    void Kill() { m_target = nullptr; }

private:
    WeakTarget* m_target;
};

class WeakTarget {
public:
    WeakAnchor* Anchor()
    {
        if (!m_anchor)
            m_anchor = MakeRef<WeakAnchor>(this);
        return m_anchor.get();
    }

protected:
    WeakTarget() = default;
    ~WeakTarget() { SeverWeakLinks(); }
    WeakTarget(const WeakTarget&) = delete;
    WeakTarget& operator=(const WeakTarget&) = delete;

    // Every existing link reads as empty from now on; links made later work again.
    void SeverWeakLinks()
    {
        if (m_anchor) {
            m_anchor->Kill();
            m_anchor = nullptr;
        }
    }

private:
    Ref<WeakAnchor> m_anchor;
};

// T derives from WeakTarget (not virtually).
template<typename T>
class WeakLink {
public:
    WeakLink() = default;
    WeakLink(T* target) { Reset(target); }

    void Reset(T* target = nullptr)
    {
        m_anchor = target ? Ref<WeakAnchor>(target->Anchor()) : Ref<WeakAnchor>();
    }
    T* get() const
    {
        WeakTarget* target = m_anchor ? m_anchor->Target() : nullptr;
        return target ? static_cast<T*>(target) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Ref<WeakAnchor> m_anchor;
};

} // namespace xsdmill
