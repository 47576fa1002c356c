#pragma once
// The effect a wide-angle camera converts its views with: the built-in one,
// made from the program's embedded source by the first camera of its kind
// and shared by all of them, unless a "Shader" resource's effect replaces
// it.

namespace Tessarine::Fwd {

class BaseShader;

class CameraEffectSlot {
public:
    // `shared` is the process-wide holder of the kind's built-in effect;
    // nothing is made without a render device.
    CameraEffectSlot(BaseShader*& shared, const char* embeddedName);
    ~CameraEffectSlot();
    CameraEffectSlot(const CameraEffectSlot&) = delete;
    CameraEffectSlot& operator=(const CameraEffectSlot&) = delete;

    // Holds one reference on the replacement (null: the built-in one).
    void SetOverride(BaseShader* effect);
    BaseShader* Get() const { return m_override ? m_override : m_builtIn; }
    BaseShader* GetBuiltIn() const { return m_builtIn; }

private:
    BaseShader*& m_shared;
    BaseShader* m_builtIn = nullptr; // one shared reference
    BaseShader* m_override = nullptr; // one reference
};

} // namespace Tessarine::Fwd
