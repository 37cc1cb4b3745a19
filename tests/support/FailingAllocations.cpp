#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace allocation_seam {

namespace {

// Allocations still allowed on this thread; negative when no failure is armed.
thread_local int t_allowed = -1;
thread_local bool t_triggered = false;

} // namespace

FailingAllocations::FailingAllocations(int allowed)
{
    t_allowed = allowed;
    t_triggered = false;
}

FailingAllocations::~FailingAllocations()
{
    t_allowed = -1;
}

bool FailingAllocations::Triggered() const
{
    return t_triggered;
}

AllocationsAllowed::AllocationsAllowed()
    : m_allowed(t_allowed)
{
    t_allowed = -1;
}

AllocationsAllowed::~AllocationsAllowed()
{
    t_allowed = m_allowed;
}

} // namespace allocation_seam

// The standard library's nothrow, array and sized forms all come here.
void* operator new(std::size_t size)
{
    using namespace allocation_seam;
    if (t_allowed == 0) {
        t_triggered = true;
        throw std::bad_alloc();
    }
    if (t_allowed > 0)
        --t_allowed;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
