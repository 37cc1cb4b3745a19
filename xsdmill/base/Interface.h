#pragma once

// The root of every interface, and the reference counting that all objects of the system share.

namespace xsdmill {

// Every interface derives virtually from IInterface, so an object that implements several
// interfaces has exactly one reference count.
class IInterface {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IInterface() = default;
};

// Objects start with no references; the first Ref that holds one takes the first.
// The count is not atomic: objects of the library live on their caller's thread.
class RefCounted : public virtual IInterface {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() override { ++m_refCount; }
    void Release() override
    {
        if (--m_refCount == 0)
            delete this;
    }
    int RefCount() const { return m_refCount; }

protected:
    ~RefCounted() override = default;

private:
    int m_refCount { 0 };
};

} // namespace xsdmill
