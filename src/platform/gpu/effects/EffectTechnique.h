#pragma once
// Techniques of an effect and their passes. Applying a pass sets its shaders,
// binds what they read from the effect's variables (uploading constant
// buffers that changed) and sets the states the pass names.

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <string>
#include <memory>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Context;
class Effect;
class EffectVariable;

class EffectPass {
public:
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

    bool IsValid() const { return m_effect != nullptr; }
    HRESULT GetDesc(EffectPassDesc* desc) const;
    EffectVariable* GetAnnotationByIndex(uint32_t index);
    EffectVariable* GetAnnotationByName(const char* name);
    // flags: 0.
    HRESULT Apply(uint32_t flags, Context* context);

    // ---- layer internals
    EffectPass(Effect* effect, EffectPassInfo info);
    ~EffectPass();

    Effect* m_effect;
    EffectPassInfo m_info;
    std::vector<std::unique_ptr<EffectVariable>> m_annotations;

    // Off, every apply binds the whole pass again (for comparing the two
    // ways in tests); on by default.
    static void SetRepeatedAppliesSkipped(bool skipped);

private:
    // outputs: set when the pass bound render targets and unordered access.
    HRESULT ApplyAll(Context* context, bool& outputs);

    // What the last whole apply saw afterwards: while the context's bindings
    // and the effect's objects are as they were, an apply only uploads the
    // constant buffers whose values changed.
    Context* m_appliedContext = nullptr;
    uint64_t m_appliedBindings = 0;
    uint64_t m_appliedObjects = 0;
    std::vector<uint32_t> m_constantBuffers; // the buffers the pass binds, each once
    bool m_constantBuffersKnown = false;
};

class EffectTechnique {
public:
    EffectTechnique(const EffectTechnique&) = delete;
    EffectTechnique& operator=(const EffectTechnique&) = delete;

    bool IsValid() const { return m_effect != nullptr; }
    HRESULT GetDesc(EffectTechniqueDesc* desc) const;
    EffectVariable* GetAnnotationByIndex(uint32_t index);
    EffectVariable* GetAnnotationByName(const char* name);
    // Null past the last pass or for an unknown name.
    EffectPass* GetPassByIndex(uint32_t index);
    EffectPass* GetPassByName(const char* name);

    // ---- layer internals
    EffectTechnique(Effect* effect, EffectTechniqueInfo info);
    ~EffectTechnique();

    Effect* m_effect;
    std::string m_name;
    std::vector<std::unique_ptr<EffectVariable>> m_annotations;
    std::vector<std::unique_ptr<EffectPass>> m_passes;
};

} // namespace Tessarine::Platform::Gpu
