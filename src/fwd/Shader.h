#pragma once
// An uber shader: one HLSL effect source whose features are switched by
// preprocessor defines. Each distinct permutation key compiles once, on
// first request, into its own BaseShader, whose 22 pass techniques are then
// looked up by name. A permutation that fails to compile is not kept, so
// the next request tries again; a missing technique draws nothing.
//
// The default uber shader (DefaultUberShader.fx, embedded) is shared:
// AcquireDefaultUberShader creates it on first use, ReleaseDefaultUberShader
// forgets it when the last reference goes. Render thread only.

#include "core/renderer/BaseUberShader.h"
#include "core/system/Ref.h"
#include "fwd/BaseShader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class ShaderTechnique;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;

struct ShaderPermutationKey {
    uint32_t m_features = 0;
    uint32_t m_customMask = 0;
    uint32_t m_viewCount = 0;
    std::string m_generatedCode;

    bool operator==(const ShaderPermutationKey& other) const = default;
};

struct ShaderPermutation {
    static constexpr int32_t kPassTechniques = 22;

    // The technique a pass type draws with; null without it.
    D3D11::ShaderTechnique* GetTechniqueForPass(int32_t passType) const;

    Core::Ref<BaseShader> m_shader;
    ShaderPermutationKey m_key;
    D3D11::ShaderTechnique* m_techniques[kPassTechniques] = {};
};

class Shader : public Core::BaseUberShader {
public:
    static constexpr int32_t kFeatureCount = 32;
    static constexpr uint32_t kMaxCustomDefines = 32;

    // The define of each feature bit (bit 0 first) and the pass technique
    // names in handle order.
    static const char* const kFeatureDefines[kFeatureCount];
    static const char* const kPassTechniqueNames[ShaderPermutation::kPassTechniques];

    Shader(const char* source, size_t length);
    ~Shader() override;

    void ReservedHook() override {}
    void WriteCompiledPermutations(Core::Stream&) override {}

    // The permutation of the key, compiled on first request; null when it
    // cannot be compiled.
    ShaderPermutation* GetPermutation(const ShaderPermutationKey& key);
    // The key of one draw, built from the context, the manager's settings
    // and the draw's switches.
    ShaderPermutation* GetPermutationForDraw(RenderContext* context, RenderManager* manager, bool deformers,
                                             bool fertilizer, bool lighting, int32_t normalMapMode, int32_t alphaMode,
                                             int32_t instancing, uint32_t customMask, bool tessellation,
                                             bool specularMap, bool diffuseMap, bool displacement,
                                             bool roughnessTexture, bool renderToVoxels);
    static ShaderPermutationKey BuildKeyForDraw(RenderContext* context, RenderManager* manager, bool deformers,
                                                bool fertilizer, bool lighting, int32_t normalMapMode,
                                                int32_t alphaMode, int32_t instancing, uint32_t customMask,
                                                bool tessellation, bool specularMap, bool diffuseMap,
                                                bool displacement, bool roughnessTexture, bool renderToVoxels);

    int32_t GetPermutationCount() const { return int32_t(m_permutations.size()); }
    std::vector<std::string> m_customDefineNames;
    bool m_useCache = false;

    static Shader* AcquireDefaultUberShader();
    static void ReleaseDefaultUberShader();

private:
    std::unique_ptr<ShaderPermutation> CreatePermutation(const ShaderPermutationKey& key);

    std::string m_source;
    std::vector<std::unique_ptr<ShaderPermutation>> m_permutations;
    static Shader* m_defaultUberShader;
};

} // namespace Tessarine::Fwd
