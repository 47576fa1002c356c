#pragma once
// The effect a meshing node runs its own GPU pass with: the document's when
// it set one, else the class's built-in effect, made from the embedded
// effect of the given name by the first node that needs it on a device and
// shared by reference count (the last holder's release frees it, and a
// later node makes it again). Main thread only.

namespace Tessarine::Fwd {

class BaseShader;

class MeshingClassEffect {
public:
    // global: the class's process-wide pointer; name: the embedded effect.
    MeshingClassEffect(BaseShader*& global, const char* name) : m_global(global), m_name(name) {}
    ~MeshingClassEffect();
    MeshingClassEffect(const MeshingClassEffect&) = delete;
    MeshingClassEffect& operator=(const MeshingClassEffect&) = delete;

    // document when not null, else the built-in effect; null without either.
    BaseShader* Get(BaseShader* document);

private:
    BaseShader*& m_global;
    const char* m_name;
    BaseShader* m_own = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
