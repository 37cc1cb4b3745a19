#pragma once

// Non-owning links between node objects, lists and documents that read as empty once their
// target is gone, so that an object kept alive from outside never follows a dangling pointer
// to a parent, owner, collection or document that was destroyed before it.

#include "xsdmill/base/Interface.h"
#include "xsdmill/base/Ref.h"

namespace xsdmill {

// Shared between a target and the links to it; the target marks it dead when it goes.
class WeakAnchor final : public RefCounted {
public:
    bool IsAlive() const { return m_alive; }
    void Kill() { m_alive = false; }

private:
    bool m_alive { true };
};

class WeakTarget {
public:
    WeakAnchor* Anchor()
    {
        if (!m_anchor)
            m_anchor = MakeRef<WeakAnchor>();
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

template<typename T>
class WeakLink {
public:
    WeakLink() = default;
    WeakLink(T* target) { Reset(target); }

    void Reset(T* target = nullptr)
    {
        m_target = target;
        m_anchor = target ? Ref<WeakAnchor>(target->Anchor()) : Ref<WeakAnchor>();
    }
    T* get() const { return m_anchor && m_anchor->IsAlive() ? m_target : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_target { nullptr };
    Ref<WeakAnchor> m_anchor;
};

} // namespace xsdmill
