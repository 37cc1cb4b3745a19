#pragma once

// An allocation-failure seam: the test program replaces the global operator new, so that a test
// can make the allocations of its own thread fail and show that code which must not throw (a
// COM method, an export) answers a result code whatever allocation fails.

namespace allocation_seam {

// While it lives, the allocations of this thread fail (std::bad_alloc; nullptr for the nothrow
// forms) once `allowed` of them have succeeded. Run an operation with allowed = 0, 1, 2, ...
// until Triggered() is false to fail each of its allocations in turn.
class FailingAllocations {
public:
    explicit FailingAllocations(int allowed);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // True when an allocation was refused.
    bool Triggered() const;
};

// While it lives, the allocations of this thread succeed again: for a test double that the code
// under test calls while allocations fail.
class AllocationsAllowed {
public:
    AllocationsAllowed();
    ~AllocationsAllowed();
    AllocationsAllowed(const AllocationsAllowed&) = delete;
    AllocationsAllowed& operator=(const AllocationsAllowed&) = delete;

private:
    int m_allowed;
};

} // namespace allocation_seam
