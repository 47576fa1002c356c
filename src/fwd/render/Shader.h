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
//
// A permutation's effect goes through the shader cache (d3d11/ShaderCache.h)
// like every effect: one compiled before, in this process or an earlier
// one, is not compiled again. Compiled permutations travel in
// permutation packs (PermutationPack.h); the list of used permutations
// names the default shader's keys so that a player can compile them while
// a document loads.

#include "core/renderer/BaseUberShader.h"
#include "core/system/Ref.h"
#include "fwd/render/BaseShader.h"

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
    // Uniform state of a draw that the pixel stages would otherwise test
    // for every pixel: a CPU rasterizer runs both sides of every branch, so
    // a draw whose state leaves a side unused is drawn by a permutation
    // compiled without it. Its pixels are those of the permutation that
    // omits none of these parts (or fewer of them), which stands in for it
    // where it is made already (by a precompile, a pack or another draw).
    // Neither the used-permutation list nor a pack carries them.
    enum Omission : uint32_t {
        kDirectionalLightsOnly = 0x1, // lit, and the frame has no point or spot light
        kNoClipBox = 0x2,             // drawn outside every clip box
        kWhiteColourTexture = 0x4,    // its colour texture is the object loader's plain white one
        // The vertex stage's parts that only some pixel stages read: the
        // element has no baked light; the camera moves no second eye; and
        // nothing the pass draws with reads a texture coordinate.
        kNoBakedLight = 0x8,
        kNoStereoOffset = 0x10,
        kNoTextureCoordinates = 0x20,
    };

    uint32_t m_features = 0;
    uint32_t m_customMask = 0;
    uint32_t m_viewCount = 0;
    std::string m_generatedCode;
    uint32_t m_omitted = 0; // Omission bits

    bool operator==(const ShaderPermutationKey& other) const = default;
    // The same key but for the parts each leaves out.
    bool SameApartFromOmissions(const ShaderPermutationKey& other) const
    {
        return m_features == other.m_features && m_customMask == other.m_customMask &&
               m_viewCount == other.m_viewCount && m_generatedCode == other.m_generatedCode;
    }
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
    // A pack of every permutation that has a compiled effect; one that
    // omits parts goes in as its whole twin (the same key omitting nothing,
    // made here when it is not present), once.
    void WriteCompiledPermutations(Core::Stream& stream) override;
    // Adds the pack's permutations whose keys are not present yet; false,
    // and nothing added, for a stream that is not one whole pack (lengths
    // that do not fit, bytes after the last record). A record whose bytes
    // make no effect logs "shader error" and is skipped; one holding
    // Direct3D bytecode is skipped with one record of its own, so that
    // permutation compiles from source when drawn.
    bool ReadCompiledPermutations(Core::Stream& stream);
    // "version_001 " and a token per permutation, in creation order; a key
    // and the same key omitting parts share one token.
    std::string ListUsedPermutations() const;
    // Requests every permutation the list names (view count 0, no generated
    // code); logs and returns how many were added.
    int32_t PrecompilePermutations(const std::string& list);
    // Starts compiling, on the effect compiler's background workers, each
    // permutation of the keys that is neither present nor in the shader
    // cache; its first request (GetPermutation) then takes that compile
    // instead of compiling in place, and one never requested is dropped
    // unstored. Returns how many were started.
    int32_t StartPermutations(const std::vector<ShaderPermutationKey>& keys);
    // The key an object's mesh with the default material draws with in the
    // forward pass (lit, its colour texture, the deform context's colours),
    // omitting the given parts.
    static ShaderPermutationKey DefaultMaterialMeshKey(uint32_t omitted = 0);
    // Drops every compiled permutation.
    void ClearPermutations() { m_permutations.clear(); }

    // The permutation of the key, compiled on first request; null when it
    // cannot be compiled. A key omitting parts whose permutation is not made
    // yet is served by one of its key omitting fewer where such a one is
    // made.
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

    // Whether a draw of the key's permutation leaves its points where they
    // lie and keeps its whole surface (no deformers, point animation,
    // tessellation, displacement, instances, growth, dither, UV camera,
    // voxels, viewport shading, shading nodes or custom switches).
    static bool KeepsSurfaceInPlace(const ShaderPermutationKey& key);

    // The omissions of the vertex stage's parts (kNoBakedLight,
    // kNoStereoOffset, kNoTextureCoordinates) a draw of the key in the pass
    // may take: only passes whose techniques read those parts through the
    // surface's shading, and never for a key whose custom switches or
    // shading nodes might read them.
    static uint32_t VertexStageOmissions(const ShaderPermutationKey& key, const RenderContext& context,
                                         int32_t passType, bool bakedLight);
    // The same for such a pass, given whether its camera moves a second eye
    // (a key started before the frame is known takes the document's guess).
    static uint32_t VertexStageOmissions(const ShaderPermutationKey& key, bool panorama, bool bakedLight);

    int32_t GetPermutationCount() const { return int32_t(m_permutations.size()); }
    // The permutation bit of one of the custom switches: 1 shifted by the
    // index of the first name equal to it (modulo 32); 0 when none is.
    uint32_t GetSwitchMask(const char* name) const;
    std::vector<std::string> m_customDefineNames;
    // Permutations compiled from source (not taken from cache or pack).
    uint32_t m_compileCount = 0;

    static Shader* AcquireDefaultUberShader();
    static void ReleaseDefaultUberShader();

private:
    std::unique_ptr<ShaderPermutation> CreatePermutation(const ShaderPermutationKey& key);
    // The defines of a key, ending with the terminator.
    std::vector<Platform::Gpu::ShaderMacro> MacrosOf(const ShaderPermutationKey& key) const;
    // The permutation record around a made effect, techniques resolved.
    static std::unique_ptr<ShaderPermutation> WrapPermutation(Core::Ref<BaseShader> shader,
                                                              const ShaderPermutationKey& key);
    // The permutation's place in creation order (the count when not held).
    size_t IndexOf(const ShaderPermutation* permutation) const;

    std::string m_source;
    std::vector<std::unique_ptr<ShaderPermutation>> m_permutations;
    static Shader* m_defaultUberShader;
};

} // namespace Tessarine::Fwd
