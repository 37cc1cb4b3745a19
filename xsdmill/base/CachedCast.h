#pragma once

// A dynamic_cast that remembers its answers.
//
// The model's classes derive from many interfaces, most of them virtually, so the runtime's
// dynamic_cast walks a large class graph and compares type names on every call; the model
// makes such casts for every node it touches. Where a cast leads depends only on the dynamic
// type of the object and on the subobject the pointer designates, and both are told by the
// subobject's virtual table pointer (a construction vtable while a base is being built is
// another table, so an object under construction never meets the answer of a finished one).
// So the answer is kept per vtable as the distance from the source pointer to the result.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace xsdmill {

namespace detail {

// The answers of one cast (one source and one target type), by vtable. A slot is claimed once,
// filled, then marked ready, and never changes or goes, so readers on any thread take it
// without a lock; a slot claimed but not yet ready reads as unknown. The slots live in the table
// itself, so a library that is unloaded leaves nothing behind. A table that fills up leaves
// further types to the plain cast.
class CastCache {
public:
    static constexpr std::ptrdiff_t Fails = PTRDIFF_MIN;

    bool Find(const void* vtable, std::ptrdiff_t& distance) const
    {
        for (size_t probe = 0, slot = SlotOf(vtable); probe < Probes; ++probe, slot = (slot + 1) % Slots) {
            const Slot& entry = m_slots[slot];
            const void* claimed = entry.vtable.load(std::memory_order_acquire);
            if (!claimed)
                return false;
            if (claimed == vtable) {
                if (!entry.ready.load(std::memory_order_acquire))
                    return false;
                distance = entry.distance.load(std::memory_order_relaxed);
                return true;
            }
        }
        return false;
    }

    void Remember(const void* vtable, std::ptrdiff_t distance)
    {
        for (size_t probe = 0, slot = SlotOf(vtable); probe < Probes; ++probe, slot = (slot + 1) % Slots) {
            Slot& entry = m_slots[slot];
            const void* expected = nullptr;
            if (entry.vtable.compare_exchange_strong(expected, vtable, std::memory_order_acq_rel)) {
                entry.distance.store(distance, std::memory_order_relaxed);
                entry.ready.store(true, std::memory_order_release);
                return;
            }
            if (expected == vtable)
                return;
        }
    }

private:
    struct Slot {
        std::atomic<const void*> vtable { nullptr };
        std::atomic<std::ptrdiff_t> distance { 0 };
        std::atomic<bool> ready { false };
    };

    static constexpr size_t Slots = 64;
    static constexpr size_t Probes = 16;

    static size_t SlotOf(const void* vtable)
    {
        auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(vtable));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 58);
    }

    Slot m_slots[Slots] {};
};

template<typename To, typename From>
inline CastCache CastCacheOf;

} // namespace detail

// dynamic_cast<To*>(object), the same answer at the cost of a table lookup once the dynamic
// type of the object has been met.
template<typename To, typename From>
To* CachedDynamicCast(From* object)
{
    static_assert(std::is_class_v<To>);
    if constexpr (std::is_convertible_v<From*, To*>) {
        return object;
    } else {
        static_assert(std::is_polymorphic_v<From>);
#if defined(__GXX_ABI_VERSION)
        // In the Itanium C++ ABI, which g++ and mingw-w64 follow, every polymorphic subobject
        // begins with its vtable pointer.
        if (!object)
            return nullptr;
        using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
        const void* vtable;
        std::memcpy(&vtable, static_cast<const void*>(object), sizeof vtable);
        auto& cache = detail::CastCacheOf<std::remove_cv_t<To>, std::remove_cv_t<From>>;
        std::ptrdiff_t distance;
        if (!cache.Find(vtable, distance)) {
            To* answer = dynamic_cast<To*>(object);
            distance = answer ? reinterpret_cast<Byte*>(answer) - reinterpret_cast<Byte*>(object) : detail::CastCache::Fails;
            cache.Remember(vtable, distance);
        }
        if (distance == detail::CastCache::Fails)
            return nullptr;
        return reinterpret_cast<To*>(reinterpret_cast<Byte*>(object) + distance);
#else
        return dynamic_cast<To*>(object);
#endif
    }
}

// The same cast for a loop over many objects, most of one dynamic type: the last answer is
// kept in the object, so that a run of objects of one type costs a comparison each. Not to be
// shared between threads.
template<typename To, typename From>
class CachedDynamicCaster {
public:
    To* operator()(From* object)
    {
#if defined(__GXX_ABI_VERSION)
        if (!object)
            return nullptr;
        const void* vtable;
        std::memcpy(&vtable, static_cast<const void*>(object), sizeof vtable);
        if (vtable != m_vtable) {
            To* answer = CachedDynamicCast<To>(object);
            m_vtable = vtable;
            m_distance = answer ? reinterpret_cast<const char*>(answer) - reinterpret_cast<const char*>(object) : detail::CastCache::Fails;
        }
        if (m_distance == detail::CastCache::Fails)
            return nullptr;
        using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
        return reinterpret_cast<To*>(reinterpret_cast<Byte*>(object) + m_distance);
#else
        return CachedDynamicCast<To>(object);
#endif
    }

private:
    const void* m_vtable { nullptr };
    std::ptrdiff_t m_distance { 0 };
};

} // namespace xsdmill
