#pragma once
// One effect (effect model fx_5_0): global variables and constant buffers,
// techniques and passes, created from compiled effect bytes, from HLSL
// effect source in memory or from an HLSL effect file. Source is
// preprocessed with the engine's standard macros (CS50_ENABLED, WARPSIZE,
// NUM_MSAA_SAMPLES) and compiled; every variable becomes a ShaderParam
// (global variables in index order, then constant buffers) and every
// technique a ShaderTechnique. Preprocessed text is compiled through the
// shader cache (ShaderCache.h): an effect compiled before, in this process
// or by an earlier one, is made from the cache's bytes. A shader told to
// compile in the background (SetCompileInBackground) hands a cache miss to
// the effect compiler's worker threads and is finished by the first call
// that needs the effect (Join): its look-ups, techniques, passes and
// errors; the messages, the cache entry and the effect are then what a
// compile in place gives. A shader made from the same text while such a
// compile runs joins it: the text compiles once, misses the cache once and
// is stored once. Input layouts are made once per vertex layout
// and pass and kept until the shader goes. At the end of every frame the
// shader unbinds the views its parameters hold.
//
// Drawing: SetTechnique, Begin; for each pass i below the count Begin
// returned: bind GetInputLayout(..., pass i's signature), BeginPass(i),
// draw or dispatch, EndPass; then End. Parameters are set before BeginPass.

#include "core/renderer/BaseShader.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/Ref.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {
class Effect;
struct EffectCompileTask;
}

namespace Tessarine::Fwd {
struct VertexStream;
}

namespace Tessarine::D3D11 {

class InputLayout;
class ShaderCache;
class ShaderParam;
class ShaderTechnique;

class Shader : public Core::RenderDeviceListener, public Core::BaseShader {
public:
    // Most macros a caller may pass: the engine's own follow them.
    static constexpr uint32_t kMaxMacros = 252;
    // Most vertex elements of one input layout.
    static constexpr uint32_t kMaxInputElements = 64;

    Shader();
    ~Shader() override;

    bool OnLostDevice() override;
    bool OnResetDevice() override;
    // Unbinds the views of every parameter.
    void OnEndFrame() override;
    // A derived class may refuse the effect.
    virtual bool OnBeforeCreate();
    // Runs once the parameters and techniques exist; its result is the
    // result of creation.
    virtual bool OnAfterCreate();

    // `macros` end with a null name and may be null; `include` may be null.
    bool CreateFromFile(const std::string& path, Platform::Gpu::EffectInclude* include,
                        const Platform::Gpu::ShaderMacro* macros, uint32_t hlslFlags);
    bool CreateFromSource(const std::string& name, const char* source, size_t size,
                          Platform::Gpu::EffectInclude* include, const Platform::Gpu::ShaderMacro* macros,
                          uint32_t hlslFlags);
    bool Preprocess(const std::string& name, const char* source, size_t size, Platform::Gpu::EffectInclude* include,
                    const Platform::Gpu::ShaderMacro* macros);
    // Makes the effect of preprocessed text: from the shader cache's entry
    // for the text and flags when there is one that loads, else compiled
    // (and the result stored in the cache). In the background a compile
    // returns true at once and its failure shows at the join.
    bool Compile(const std::string& name, const char* text, size_t size, uint32_t hlslFlags);
    // Creates the effect from compiled effect bytes; effect flags 0 stand
    // for 0xC000.
    bool Create(const std::string& name, const void* bytes, size_t size, uint32_t effectFlags);

    // Compiles of this shader (set before creating it) run on the effect
    // compiler's workers while the caller goes on.
    void SetCompileInBackground(bool background) { m_compileInBackground = background; }
    // Waits for a background compile and makes the effect; nothing when none
    // is running. Main thread only, as every use of the effect.
    void Join() const
    {
        if (m_pending) const_cast<Shader*>(this)->FinishBackgroundCompile();
    }
    bool IsCompiling() const { return m_pending != nullptr; }
    // A compile of preprocessed text started before any shader asked for it
    // (the key text as ShaderCache::KeyText makes it): the first shader whose
    // Compile misses the cache for that key takes it instead of compiling,
    // so the miss, the messages and the cache entry are what they would have
    // been. One that no shader takes is dropped, stored nowhere. Main thread.
    static void OfferCompile(const std::string& key, std::shared_ptr<Platform::Gpu::EffectCompileTask> task);
    // Whether an offered compile of the key waits to be taken.
    static bool IsCompileOffered(const std::string& key);
    // Offers a background compile of preprocessed text (as a shader of that
    // name and flags would compile it) unless the shader cache holds it or
    // a compile of it is offered or running already. True when it started
    // one. Main thread.
    static bool OfferCompileOf(const std::string& text, const std::string& name, uint32_t hlslFlags);

    // Pointers stay valid until the shader is destroyed.
    ShaderParam* GetParam(int index);
    // Names and semantics compare without regard to case.
    ShaderParam* GetParamByName(const std::string& name);
    ShaderParam* GetParamBySemantic(const char* semantic);
    ShaderTechnique* GetTechnique(int index);
    // The name compares exactly.
    ShaderTechnique* GetTechnique(const char* name);

    bool SetTechnique(ShaderTechnique* technique);
    // The pass count of the selected technique, 0 without one.
    uint32_t Begin();
    bool BeginPass(uint32_t pass);
    // Applies the pass BeginPass applied last again, so that parameters set
    // since reach the draws that follow in the same pass (the constant
    // buffers that changed are uploaded; the rest stays bound). False
    // without a pass begun.
    bool ApplyPassAgain();
    void EndPass();
    void End();

    // The layout of `count` vertex elements (at most kMaxInputElements) for
    // one pass signature, made on first request. Null when the elements do
    // not fit the signature. The shader keeps the only reference.
    InputLayout* GetInputLayout(const Fwd::VertexStream* streams, uint32_t count, const void* inputSignature,
                                uint32_t signatureSize);

    Platform::Gpu::Effect* GetEffect() const
    {
        Join();
        return m_effect;
    }
    const uint8_t* GetCompiledEffect() const
    {
        Join();
        return m_compiledEffect.data();
    }
    size_t GetCompiledEffectSize() const
    {
        Join();
        return m_compiledEffect.size();
    }
    const std::string& GetErrors() const
    {
        Join();
        return m_errors;
    }
    // True when the last Compile made the effect from the cache's bytes
    // rather than running the compiler.
    bool IsFromShaderCache() const
    {
        Join();
        return m_fromShaderCache;
    }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetPreprocessedSource() const { return m_preprocessedSource; }
    size_t GetParamCount() const
    {
        Join();
        return m_params.size();
    }
    size_t GetTechniqueCount() const
    {
        Join();
        return m_techniques.size();
    }
    size_t GetInputLayoutCount() const { return m_inputLayouts.size(); }
    ShaderTechnique* GetSelectedTechnique() const
    {
        Join();
        return m_selectedTechnique;
    }

private:
    // The end of a compile: its messages, the cache entry and the effect.
    bool FinishCompile(const std::string& name, const std::string& key, bool succeeded,
                       std::vector<uint8_t>& compiled, const std::string& errors, uint32_t hlslFlags);
    bool FinishBackgroundCompile();

    // A vertex layout hash with the full address of the pass signature.
    struct InputLayoutKey {
        uint32_t m_hash;
        uintptr_t m_signature;
        bool operator<(const InputLayoutKey& other) const
        {
            return m_hash != other.m_hash ? m_hash < other.m_hash : m_signature < other.m_signature;
        }
    };

    Platform::Gpu::Effect* m_effect = nullptr;
    std::vector<uint8_t> m_compiledEffect;
    std::vector<ShaderParam*> m_params;
    std::vector<ShaderTechnique*> m_techniques;
    std::string m_filePath;
    std::string m_source;
    std::string m_errors;
    std::string m_preprocessedSource;
    std::map<InputLayoutKey, InputLayout*> m_inputLayouts;
    ShaderTechnique* m_selectedTechnique = nullptr;
    // The pass BeginPass applied last, while it is begun; -1 otherwise.
    int32_t m_appliedPass = -1;
    Core::Ref<ShaderCache> m_cache;
    bool m_fromShaderCache = false;
    bool m_compileInBackground = false;
    // The compile running in the background, shared by every shader of the
    // same key text that was made before it ended, with what finishing it
    // needs.
    struct PendingCompile;
    std::shared_ptr<PendingCompile> m_pending;
    std::string m_pendingName;
    uint32_t m_pendingFlags = 0;
};

} // namespace Tessarine::D3D11
