#pragma once
// An effect made from a compiled effect blob (EffectCompiler.h) on a device:
// its global variables, constant buffers, techniques and passes, with the
// effects framework's look-ups. Variables, techniques and passes belong to
// the effect and live as long as it does.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/gpu/effects/EffectTypes.h"
#include "platform/gpu/effects/EffectVariable.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Buffer;
class Device;
class Shader;
class EffectTechnique;

class Effect;

// Creates an effect from a compiled effect blob (flags are kept for the
// caller and change nothing). Direct3D effect bytecode and damaged blobs are
// refused with a log record (E_INVALIDARG); a blob whose shaders the device
// cannot make gives E_FAIL.
HRESULT CreateEffectFromMemory(const void* data, size_t size, uint32_t flags, Device* device, Effect** effect);

class Effect final : public DeviceChild {
public:
    bool IsValid() const { return true; }
    HRESULT GetDesc(EffectDesc* desc) const;

    // Null past the end or for an unknown name; names compare exactly,
    // semantics without regard to case.
    EffectVariable* GetVariableByIndex(uint32_t index);
    EffectVariable* GetVariableByName(const char* name);
    EffectVariable* GetVariableBySemantic(const char* semantic);
    EffectConstantBuffer* GetConstantBufferByIndex(uint32_t index);
    EffectConstantBuffer* GetConstantBufferByName(const char* name);
    EffectTechnique* GetTechniqueByIndex(uint32_t index);
    EffectTechnique* GetTechniqueByName(const char* name);

    // ---- layer internals
    struct BufferState {
        EffectBufferInfo info;
        std::vector<uint8_t> data; // CPU copy in Direct3D packing
        bool dirty = true;
        Buffer* own = nullptr;     // the effect's constant buffer
        Buffer* bound = nullptr;   // a caller's buffer set in its place (one reference)
    };

    Effect(Device* device, EffectModel model);
    bool Initialise();
    Buffer* ConstantBufferForPass(uint32_t index);
    // Marks a change of the objects the passes bind (a variable's resource,
    // view, sampler or state, or a constant buffer set in place of the
    // effect's own).
    void ObjectsChanged();

    EffectModel m_model;
    std::vector<BufferState> m_buffers;
    std::vector<std::unique_ptr<EffectVariable>> m_variables;
    std::vector<std::unique_ptr<EffectVariable>> m_bufferVariables;
    std::vector<Shader*> m_shaders;
    std::vector<std::unique_ptr<EffectTechnique>> m_techniques;
    // Changes with every ObjectsChanged; never repeats (one sequence with
    // the contexts' binding serials).
    uint64_t m_objectSerial;

private:
    ~Effect() override;
};

} // namespace Tessarine::Platform::Gpu
