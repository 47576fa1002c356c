#pragma once
// Intrusive reference count at the root of nearly every engine object. A new
// object holds one reference; the last Release destroys it. Misuse is logged
// (level 2, "System\RefCounter") and execution carries on.

namespace Tessarine::Core {

class RefCounter {
public:
    RefCounter() = default;
    virtual ~RefCounter();

    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

    void AddRef();
    // Returns the remaining count; 0 means the object was destroyed.
    int Release();
    int GetRefCount() const { return m_refCount; }

private:
    int m_refCount = 1;
};

} // namespace Tessarine::Core
