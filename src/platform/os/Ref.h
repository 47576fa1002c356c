#pragma once
// The one holder of a reference-counted object: anything with AddRef and
// Release (the engine's RefCounter objects, the GPU layer's objects, the
// render device's resources). The holder owns one reference and releases it
// when it goes, so a scope that owns an object cannot leak it on an early
// return. Engine code includes core/system/Ref.h; this header sits in the
// platform layer only because the GPU layer, below the engine's core, holds
// its objects the same way.
//
//   Ref<Texture2D> texture(new Texture2D(this));  // takes the new reference
//   if (!texture->Init(desc)) return E_INVALIDARG; // released here
//   *out = texture.Detach();                       // handed to the caller
//
//   Ref<Buffer> buffer;
//   device->CreateBuffer(&desc, nullptr, buffer.Put()); // Put gives the out-slot
//
// Copying adds a reference; moving does not. The holder converts to the raw
// pointer, so it passes straight to functions taking one. Reset takes a raw
// pointer only: `x.Reset(MakeTexture())` with a function returning a holder
// would take over the temporary's reference just before the temporary
// releases it, so it does not compile; assign instead (`x = MakeTexture()`).

#include <cstddef>
#include <utility>

namespace Tessarine::Platform {

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Takes over a reference the caller holds (a new object, an out-parameter).
    explicit Ref(T* object) noexcept : m_object(object) {}
    Ref(const Ref& other) noexcept : m_object(other.m_object)
    {
        if (m_object) m_object->AddRef();
    }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    Ref(Ref<U>&& other) noexcept : m_object(other.Detach())
    {
    }
    // A holder of a derived type: one more reference.
    template <class U>
    Ref(const Ref<U>& other) noexcept : m_object(other.Get())
    {
        if (m_object) m_object->AddRef();
    }
    ~Ref() { Reset(); }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // A holder with a new reference to an object someone else owns.
    static Ref Share(T* object) noexcept
    {
        if (object) object->AddRef();
        return Ref(object);
    }

    // Releases what is held and takes over the given reference.
    void Reset(T* object = nullptr) noexcept
    {
        T* old = std::exchange(m_object, object);
        if (old) old->Release();
    }
    // A holder still owns its reference: assign it instead.
    template <class U>
    void Reset(Ref<U>&&) = delete;
    template <class U>
    void Reset(const Ref<U>&) = delete;
    // Gives up the reference without releasing it.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_object, nullptr); }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    operator T*() const noexcept { return m_object; }
    // The slot an out-parameter writes a new reference into: releases what
    // was held first, so the holder owns exactly what the callee leaves there
    // (or nothing when the callee writes null or fails without writing).
    [[nodiscard]] T** Put() noexcept
    {
        Reset();
        return &m_object;
    }

private:
    T* m_object = nullptr;
};

} // namespace Tessarine::Platform
