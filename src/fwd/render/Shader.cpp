/*
 * Turns one effect source into compiled variants, picked by a key of feature bits, custom switch
 * bits, view count, generated code and omission bits. A draw's state becomes a key in
 * BuildKeyForDraw; GetPermutation searches the held permutations for it and otherwise has
 * CreatePermutation turn the key into defines, compile the source and resolve the pass techniques
 * by name. The held list stays in creation order, which the pack writer and the used-permutation
 * list rely on. StartPermutations offers the same preprocessed text to the compiler ahead of time
 * without adding to that list. Packs and lists refill it by key, so the meaning of the key's bits
 * has to stay fixed.
 */
#include "fwd/render/Shader.h"

#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/familybase/ObjectDefaultTexture.h"
#include "d3d11/ShaderCache.h"
#include "fwd/render/PermutationPack.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectTypes.h"
#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <algorithm>
#include <string>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kShaderSource = "Shader";
constexpr const char* kDefaultUberShaderName = "DefaultUberShader.fx";

// The position of a bit is its index into kFeatureDefines: kNormalMapping is 0x80, bit 7, and
// entry 7 there is "NORMAL_MAPPING". The raw value also goes into packs and permutation lists, so
// renumbering a bit would change what stored keys mean. The last value needs the unsigned suffix
// because it is the top bit of 32.
enum Feature : uint32_t {
    kRenderToVoxels = 0x1, kMappingPerPixel = 0x2, kMddAnimation = 0x4, kViewportShadingMode = 0x8,
    kDeformers = 0x10, kFertilizer = 0x20, kTessellation = 0x40, kNormalMapping = 0x80, kParallax = 0x100,
    kDeformerVertexColours = 0x200, kMappingEnabled = 0x400, kVoxelsOutputSdf = 0x800, kUseLighting = 0x1000,
    kSelectMultipleMaterials = 0x2000, kMotionBlur = 0x4000, kObjectSpaceNormalMaps = 0x8000,
    kMetallicnessTexture = 0x10000, kSpecularMap = 0x20000, kDisplacement = 0x40000, kInstancedColour = 0x80000,
    kInstancedTransform = 0x100000, kDiffuseMap = 0x200000, kAlphaDither = 0x400000, kLinearLighting = 0x800000,
    kEmissivenessMap = 0x1000000, kUVCamera = 0x2000000, kShadingNodes = 0x4000000, kColourTexture = 0x8000000,
    kAlphaTexture = 0x10000000, kUVRemapTexture = 0x20000000, kRoughnessTexture = 0x40000000,
    kUVCrop = 0x80000000u,
};

// The object loader's default colour texture: one opaque white texel, made
// once and never written, which a sample reads as 1 in every channel.
bool IsPlainWhiteTexture(const D3D11::Texture* texture)
{
    // The size alone proves nothing, since another 1x1 texture may hold a different colour, so the
    // name has to match as well. A null texture gives false.
    return texture && texture->GetWidth() == 1 && texture->GetHeight() == 1 &&
           texture->GetName() == kObjectDefaultTextureName;
}

// The macro list stores bare character pointers, so the text of a view count needs static storage;
// a string formatted on the spot would be gone before the compile reads it.
const char* const kViewCountTexts[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", "10", "11", "12", "13", "14", "15"};

} // namespace

// Indexed by bit number, in step with the Feature enum. Swapping two entries would still compile,
// but each of the two features would then switch on the other's code.
const char* const Shader::kFeatureDefines[kFeatureCount] = {
    "RENDER_TO_VOXELS_ENABLED", "MAPPING_PERPIXEL", "MDD_VERTEX_ANIMATION_ENABLED", "VIEWPORT_SHADING_MODE",
    "DEFORMERS_ENABLED", "FERTILIZER", "TESSELLATION_ENABLED", "NORMAL_MAPPING", "PARALLAX_MAPPING",
    "DEFORMER_VERTEX_COLOURS", "MAPPING_ENABLED", "VOXELS_OUTPUT_SDF", "USE_LIGHTING", "SELECT_MULTIPLE_MATERIALS",
    "MOTION_BLUR", "USE_OBJECT_SPACE_NORMALMAPS", "USE_METALLICNESS_TEXTURE", "SPECULAR_MAP",
    "DISPLACEMENT_MAPPING", "INSTANCED_COLOUR", "INSTANCED_TRANSFORM", "DIFFUSE_MAP", "ALPHA_DITHER",
    "LINEAR_SPACE_LIGHTING", "USE_EMISSIVENESS_MAP", "USE_UV_CAMERA", "USE_SHADING_NODES", "USE_COLOUR_TEXTURE",
    "USE_ALPHA_TEXTURE", "USE_UV_REMAP_TEXTURE", "USE_ROUGHNESS_TEXTURE", "UV_CROP_ENABLED",
};

// The index here is the handle that GetTechniqueForPass chooses: pass type 4 maps to handle 12,
// which is "PointShadow". An insertion in the middle would shift the later handles and needs the
// same change in that switch.
const char* const Shader::kPassTechniqueNames[ShaderPermutation::kPassTechniques] = {
    "ColorNormal", "Alpha", "Shadow", "DeferredGBufferPass", "OpacityShadow", "RenderToVolume", "RenderUvsPass",
    "RenderPixelCountsPass", "RenderPixelSamplesPass", "RenderNormalDepthSamplesPass",
    "CaptureTriangleOctreeGeometry", "CopyTriangleOctreeGeometry", "PointShadow", "ForwardZPrePass",
    "DeferredZPrePass", "RenderVoxelGeometry", "RenderVoxelGeometryWireframe", "DeepOpaqueShadow", "AlphaOIT",
    "RenderGeneratePoints", "PickingMain", "RenderVoxelConeGeometry",
};

// A plain pointer that holds no reference of its own. The references belong to the callers of
// AcquireDefaultUberShader.
Shader* Shader::m_defaultUberShader = nullptr;

// Translates a pass type into an index of m_techniques, which WrapPermutation filled in the order
// of kPassTechniqueNames. The result is null when the permutation has no shader or its effect
// lacks the technique.
D3D11::ShaderTechnique* ShaderPermutation::GetTechniqueForPass(int32_t passType) const
{
    if (!m_shader) return nullptr;
    int32_t handle;
    switch (passType) {
    // This pass has a fallback: an effect without an "Alpha" technique draws it with
    // "ColorNormal". The other pass types return their own slot even when it is null.
    case 1: return m_techniques[1] ? m_techniques[1] : m_techniques[0];
    case 3: handle = 2; break;
    case 4: handle = 12; break;
    case -5: handle = 3; break;
    case -7: handle = 4; break;
    case -8: handle = 6; break;
    case -9: handle = 7; break;
    case -10: handle = 8; break;
    case -11: handle = 9; break;
    case -12: case -14: handle = 10; break;
    case -15: handle = 11; break;
    case -18: handle = 13; break;
    case -19: handle = 14; break;
    case -20: handle = 15; break;
    case -21: handle = 16; break;
    case -22: handle = 17; break;
    case -23: handle = 18; break;
    case -24: handle = 19; break;
    case -25: handle = 20; break;
    case -26: handle = 21; break;
    // Pass type 0 and any type not listed above use "ColorNormal".
    default: handle = 0; break;
    }
    return m_techniques[handle];
}

// The length is explicit, so the source need not end in a zero byte. A null source becomes an
// empty string whatever the length says.
Shader::Shader(const char* source, size_t length)
    : m_source(source ? std::string(source, length) : std::string())
{
}

Shader::~Shader()
{
    // Other Shader objects can exist beside the shared one, so the pointer is cleared just when it
    // refers to this object. Left set, it would make the next AcquireDefaultUberShader add a
    // reference to a destroyed shader.
    if (m_defaultUberShader == this) m_defaultUberShader = nullptr;
    m_permutations.clear();
}

ShaderPermutation* Shader::GetPermutation(const ShaderPermutationKey& key)
{
    // One made with fewer of the key's omissions draws the same pixels.
    ShaderPermutation* standIn = nullptr;
    for (const auto& permutation : m_permutations) {
        if (!permutation->m_key.SameApartFromOmissions(key)) continue;
        const uint32_t bits = permutation->m_key.m_omitted;
        if (bits == key.m_omitted) return permutation.get();
        // A candidate qualifies when its omissions are a subset of the requested ones. For a
        // request of 0x3, one with 0x1 passes because 0x1 & ~0x3 is 0, while one with 0x4 leaves
        // 0x4 and is refused: it lacks a part this draw may need. The first that qualifies is
        // kept, not the one omitting most.
        if (!standIn && (bits & ~key.m_omitted) == 0) standIn = permutation.get();
    }
    if (standIn) return standIn;
    std::unique_ptr<ShaderPermutation> made = CreatePermutation(key);
    if (!made) return nullptr;
    // The vector owns the records through unique_ptr, so its growth moves the owners and not the
    // records. Pointers handed out earlier stay valid.
    m_permutations.push_back(std::move(made));
    return m_permutations.back().get();
}

// Both the early compile and the real one build their defines here, which keeps their preprocessed
// texts alike. The entries point into static tables and into m_customDefineNames, so the result
// must be used before those names change.
std::vector<Platform::Gpu::ShaderMacro> Shader::MacrosOf(const ShaderPermutationKey& key) const
{
    std::vector<Platform::Gpu::ShaderMacro> macros;
    for (int32_t bit = 0; bit < kFeatureCount; ++bit)
        if (key.m_features & (1u << bit)) macros.push_back({kFeatureDefines[bit], "1"});
    // A view count of 0 leaves the define out altogether instead of defining it as 0, so the
    // source can tell the two apart with an #ifdef.
    if (key.m_viewCount != 0) macros.push_back({"NUM_MULTI_VIEWPORTS", kViewCountTexts[key.m_viewCount & 15u]});
    if (key.m_omitted & ShaderPermutationKey::kDirectionalLightsOnly)
        macros.push_back({"DIRECTIONAL_LIGHTS_ONLY", "1"});
    if (key.m_omitted & ShaderPermutationKey::kNoClipBox) macros.push_back({"NO_CLIP_BOX", "1"});
    if (key.m_omitted & ShaderPermutationKey::kWhiteColourTexture)
        macros.push_back({"WHITE_COLOUR_TEXTURE", "1"});
    if (key.m_omitted & ShaderPermutationKey::kNoBakedLight) macros.push_back({"NO_BAKED_LIGHT", "1"});
    if (key.m_omitted & ShaderPermutationKey::kNoStereoOffset) macros.push_back({"NO_STEREO_OFFSET", "1"});
    if (key.m_omitted & ShaderPermutationKey::kNoTextureCoordinates)
        macros.push_back({"NO_TEXTURE_COORDINATES", "1"});
    // The bound of 32 keeps the shift below within the width of the mask; shifting a 32-bit value
    // by 32 is undefined.
    for (uint32_t j = 0; j < m_customDefineNames.size() && j < kMaxCustomDefines; ++j)
        if (key.m_customMask & (1u << j)) macros.push_back({m_customDefineNames[j].c_str(), "1"});
    // Callers pass only macros.data(), without a count, so this null pair is what marks the end of
    // the list.
    macros.push_back({nullptr, nullptr});
    return macros;
}

// Adds nothing to m_permutations: a key started here still counts as not present until
// GetPermutation asks for it. Without a cache, or with an empty source, nothing is started.
int32_t Shader::StartPermutations(const std::vector<ShaderPermutationKey>& keys)
{
    D3D11::ShaderCache* cache = D3D11::ShaderCache::GetInstance();
    if (!cache || m_source.empty()) return 0;
    int32_t started = 0;
    for (const ShaderPermutationKey& key : keys) {
        bool present = false;
        // Full equality, omission bits included. A permutation that could merely stand in for the
        // key does not stop the exact one from being started.
        for (const auto& permutation : m_permutations) present = present || permutation->m_key == key;
        if (present) continue;
        ShaderInclude include;
        if (!key.m_generatedCode.empty()) include.SetGeneratedCode(key.m_generatedCode.c_str());
        const std::vector<Platform::Gpu::ShaderMacro> macros = MacrosOf(key);
        // The text exactly as the permutation's own compile makes it.
        Core::Ref<BaseShader> shader(new BaseShader());
        // A key that fails to preprocess is passed over quietly here. Its errors are logged when
        // CreatePermutation meets the same text.
        if (!shader->Preprocess("UnknownShader", m_source.c_str(), m_source.size(), &include, macros.data())) continue;
        if (D3D11::Shader::OfferCompileOf(shader->GetPreprocessedSource(), "UnknownShader", 0)) ++started;
    }
    return started;
}

// Omission bits are not tested, because they leave the pixels unchanged. Custom switches and
// generated code are refused outright, since what they do to the surface cannot be read from the
// key. A key with just lighting and a colour texture gives true; adding kAlphaDither makes it
// false.
bool Shader::KeepsSurfaceInPlace(const ShaderPermutationKey& key)
{
    constexpr uint32_t kMovesOrCuts = kRenderToVoxels | kMddAnimation | kViewportShadingMode | kDeformers |
                                      kFertilizer | kTessellation | kDisplacement | kInstancedColour |
                                      kInstancedTransform | kAlphaDither | kUVCamera | kShadingNodes | kUVCrop;
    return (key.m_features & kMovesOrCuts) == 0 && key.m_customMask == 0 && key.m_generatedCode.empty();
}

// Gives features 0x8001200, with no custom mask and no generated code. Starting this key early
// pays off only while it agrees with what BuildKeyForDraw makes for such a draw, so a change to
// the feature rules there may be needed here too.
ShaderPermutationKey Shader::DefaultMaterialMeshKey(uint32_t omitted)
{
    ShaderPermutationKey key;
    key.m_features = kUseLighting | kColourTexture | kDeformerVertexColours;
    key.m_omitted = omitted;
    return key;
}

std::unique_ptr<ShaderPermutation> Shader::CreatePermutation(const ShaderPermutationKey& key)
{
    const std::vector<Platform::Gpu::ShaderMacro> macros = MacrosOf(key);
    TESS_LOG(0, kShaderSource, "") << "Creating shader";

    ShaderInclude include;
    if (!key.m_generatedCode.empty()) include.SetGeneratedCode(key.m_generatedCode.c_str());
    // The shader cache inside the effect's compile finds a permutation made
    // before, by this process or an earlier one.
    Core::Ref<BaseShader> shader(new BaseShader());
    shader->SetName("UnknownShader");
    const bool made =
        shader->CreateFromSource("UnknownShader", m_source.c_str(), m_source.size(), &include, macros.data(), 0);
    // Counted before the result is examined, so a compile that fails after preprocessing is
    // included. An empty preprocessed text means that the compiler was never reached.
    if (!shader->IsFromShaderCache() && !shader->GetPreprocessedSource().empty()) ++m_compileCount;
    if (!made) {
        TESS_LOG(1, kShaderSource, "") << "shader error";
        TESS_LOG(0, kShaderSource, "") << shader->GetErrors();
        return nullptr;
    }
    return WrapPermutation(std::move(shader), key);
}

// Shared by the source and pack paths, so both give a permutation the same technique lookup. The
// technique pointers are raw, and the record keeps the effect they came from beside them.
std::unique_ptr<ShaderPermutation> Shader::WrapPermutation(Core::Ref<BaseShader> shader,
                                                           const ShaderPermutationKey& key)
{
    auto permutation = std::make_unique<ShaderPermutation>();
    // The parameter is empty after this move, which is why the lookups below go through
    // permutation->m_shader.
    permutation->m_shader = std::move(shader);
    permutation->m_key = key;
    for (int32_t i = 0; i < ShaderPermutation::kPassTechniques; ++i)
        permutation->m_techniques[i] = permutation->m_shader->GetTechnique(kPassTechniqueNames[i]);
    return permutation;
}

void Shader::WriteCompiledPermutations(Core::Stream& stream)
{
    // A pack's records are read back as keys that omit nothing: a
    // permutation that omits parts must not be, so the pack holds its whole
    // twin instead.
    std::vector<ShaderPermutation*> written;
    // The count is taken before the loop because GetPermutation may append whole twins while it
    // runs. Those are reached through the permutations that asked for them and need no visit of
    // their own.
    const size_t made = m_permutations.size();
    for (size_t i = 0; i < made; ++i) {
        ShaderPermutation* permutation = m_permutations[i].get();
        if (permutation->m_key.m_omitted != 0) {
            ShaderPermutationKey whole = permutation->m_key;
            whole.m_omitted = 0;
            permutation = GetPermutation(whole);
        }
        if (!permutation || permutation->m_shader->GetCompiledEffectSize() == 0) continue;
        // Several variants of one key lead to the same twin, and the twin may also be in the list
        // itself, so the pointer is looked up before it is added.
        if (std::find(written.begin(), written.end(), permutation) == written.end()) written.push_back(permutation);
    }
    // Twins made above come after the permutations made before them, in
    // creation order as before.
    std::stable_sort(written.begin(), written.end(), [this](const ShaderPermutation* a, const ShaderPermutation* b) {
        return IndexOf(a) < IndexOf(b);
    });
    // The header carries the record count, so the selection has to be complete before the first
    // byte is written.
    WritePermutationPackHeader(stream, uint32_t(written.size()));
    for (const ShaderPermutation* permutation : written) {
        const BaseShader& shader = *permutation->m_shader;
        WritePermutationPackRecord(stream, permutation->m_key, shader.GetCompiledEffect(),
                                   uint32_t(shader.GetCompiledEffectSize()));
    }
}

// A linear search by address. A permutation that is not held gets the list's size, which sorts it
// after those that are.
size_t Shader::IndexOf(const ShaderPermutation* permutation) const
{
    for (size_t i = 0; i < m_permutations.size(); ++i)
        if (m_permutations[i].get() == permutation) return i;
    return m_permutations.size();
}

// Returning true means that the pack was accepted, not that each record became a permutation:
// records already present, holding Direct3D bytecode or refused by the effect are passed over.
bool Shader::ReadCompiledPermutations(Core::Stream& stream)
{
    // A pack whose lengths do not fit is refused whole, before anything of
    // it is used.
    if (!IsWholePermutationPack(stream)) {
        TESS_LOG(1, kShaderSource, "") << "Not a compiled permutation file, or a damaged one.";
        return false;
    }
    PermutationPackReader reader(stream);
    if (!reader.ReadHeader()) return false;
    for (uint32_t i = 0; i < reader.GetCount(); ++i) {
        ShaderPermutationKey key;
        uint32_t size = 0;
        if (!reader.NextRecord(key, size)) break;
        bool present = false;
        // Compares omission bits too, so a held variant that omits parts does not block its whole
        // twin from being loaded.
        for (const auto& permutation : m_permutations) present = present || permutation->m_key == key;
        if (present) {
            // The record's data still lies ahead in the stream. Without this skip the next
            // NextRecord would read effect bytes as a key.
            reader.SkipData(size);
            continue;
        }
        std::vector<uint8_t> data;
        if (!reader.ReadData(size, data)) break;
        // The data has been read by now, so continuing here or after a failed Create leaves the
        // reader at the next record.
        if (D3D11::ShaderCache::IsDirect3DBytecode(data.data(), data.size())) {
            TESS_LOG(1, kShaderSource, "") << "Compiled permutation "
                                     << Core::FormatString("%x_%x", key.m_features, key.m_customMask)
                                     << " holds Direct3D bytecode: it is compiled from source when drawn.";
            continue;
        }
        Core::Ref<BaseShader> shader(new BaseShader());
        shader->SetName("UnknownShader");
        if (!shader->Create("UnknownShader", data.data(), data.size(), 0)) {
            TESS_LOG(1, kShaderSource, "") << "shader error";
            continue;
        }
        m_permutations.push_back(WrapPermutation(std::move(shader), key));
    }
    return true;
}

// A token carries just the feature bits and the custom mask. Keys that differ in view count or
// generated code are not twins, so the same pair can be passed on more than once.
std::string Shader::ListUsedPermutations() const
{
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (size_t p = 0; p < m_permutations.size(); ++p) {
        const ShaderPermutationKey& key = m_permutations[p]->m_key;
        // A key and the same key omitting parts are one token.
        bool twin = false;
        // Compares with earlier permutations alone, so the first of a group supplies the token and
        // fixes its place. Variants of one key omitting 0, 0x2 and 0x3 give a single token.
        for (size_t i = 0; i < p && !twin; ++i)
            twin = m_permutations[i]->m_key.SameApartFromOmissions(key) &&
                   (key.m_omitted != 0 || m_permutations[i]->m_key.m_omitted != 0);
        if (twin) continue;
        keys.emplace_back(key.m_features, key.m_customMask);
    }
    return FormatPermutationList(keys);
}

int32_t Shader::PrecompilePermutations(const std::string& list)
{
    // The growth of the list is the result, so entries that were already present, repeated in the
    // list or failed to compile are not counted.
    const size_t before = m_permutations.size();
    for (const auto& [features, mask] : ParsePermutationList(list)) {
        ShaderPermutationKey key;
        key.m_features = features;
        key.m_customMask = mask;
        // The key omits nothing, so the permutation made can later stand in for any omitting
        // variant of the same key. The returned pointer is not needed, as the shader keeps the
        // permutation.
        GetPermutation(key);
    }
    const int32_t added = int32_t(m_permutations.size() - before);
    TESS_LOG(0, "DefaultShaderInstance", "") << "Precompiled " << added << " shaders.";
    return added;
}

// The manager may be null, which leaves its features off; the context must not be. The omissions
// of the vertex stage are not set here, because they depend on the pass type and on baked light,
// which this function is not given.
ShaderPermutationKey Shader::BuildKeyForDraw(RenderContext* context, RenderManager* manager, bool deformers,
                                             bool fertilizer, bool lighting, int32_t normalMapMode, int32_t alphaMode,
                                             int32_t instancing, uint32_t customMask, bool tessellation,
                                             bool specularMap, bool diffuseMap, bool displacement,
                                             bool roughnessTexture, bool renderToVoxels)
{
    ShaderPermutationKey key;
    uint32_t f = 0;
    const MaterialShadingState& m = context->m_materialState;
    if (deformers) f |= kDeformers;
    if (tessellation) f |= kTessellation;
    if (lighting) f |= kUseLighting;
    if (m.HasTexture(MaterialShadingState::kColourTexture)) f |= kColourTexture;
    if (m.HasTexture(MaterialShadingState::kTransparencyTexture)) f |= kAlphaTexture;
    if (m.HasTexture(MaterialShadingState::kUVRemapTexture)) f |= kUVRemapTexture;
    if (manager && manager->m_viewportShadingMode != 0) f |= kViewportShadingMode;
    // Modes 1 and 2 exclude each other, and any other value leaves both kinds of normal map off.
    if (normalMapMode == 1) f |= kNormalMapping;
    if (normalMapMode == 2) f |= kObjectSpaceNormalMaps;
    if (alphaMode == 1) f |= kAlphaDither;
    if (fertilizer) f |= kFertilizer;
    if (specularMap) f |= kSpecularMap;
    if (diffuseMap) f |= kDiffuseMap;
    if (displacement) f |= kDisplacement;
    if (roughnessTexture) f |= kRoughnessTexture;
    if (m.m_parallax) f |= kParallax;
    if (m.HasTexture(MaterialShadingState::kMetallicnessTexture)) f |= kMetallicnessTexture;
    if (m.HasTexture(MaterialShadingState::kEmissivenessTexture)) f |= kEmissivenessMap;
    if (m.m_uvCropEnabled) f |= kUVCrop;
    // Geometry writes screen velocities while a layer keeps a motion target.
    if (manager && manager->m_secondColourTarget) f |= kMotionBlur;
    if (manager && manager->m_linearColour) f |= kLinearLighting;
    // Null and empty code both count as none. The text becomes part of the key itself, so two
    // materials with different code never share a permutation even when their bits agree.
    if (m.m_generatedCode && *m.m_generatedCode) {
        f |= kShadingNodes;
        key.m_generatedCode = m.m_generatedCode;
    }
    if (context->m_camera && context->m_camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId)) f |= kUVCamera;
    // The sign carries the choice: 0 is no instancing, a positive value sets the transform bit,
    // and a negative one such as -1 sets both transform and colour.
    if (instancing != 0) f |= kInstancedTransform;
    if (instancing < 0) f |= kInstancedColour;
    // Source channel 2 with mapping type 0 is the one combination that needs no mapping code. The
    // per-pixel bit is set only inside this branch, so a per-pixel setting that has no effect does
    // not create another permutation.
    if (!(m.m_mappingSourceChannel == 2 && m.m_mappingType == 0)) {
        f |= kMappingEnabled;
        if (m.m_mappingPerPixel) f |= kMappingPerPixel;
    }
    if (context->m_drawSettings.m_materialSelectTexture) f |= kSelectMultipleMaterials;
    if (renderToVoxels) f |= kRenderToVoxels;
    if (VertexColourLayoutOf(context->m_objectDeformContext.m_colourBuffer) != VertexColourLayout::kNone)
        f |= kDeformerVertexColours;
    key.m_features = f;
    key.m_customMask = customMask;
    // The lights and the clip box the draw binds are the manager's and the
    // context's of this moment (RenderManager::BindDrawStates and the clip
    // box's parameter).
    if (lighting && manager) {
        // Both counts must be 0, which is also true of a frame without any lights. An unlit draw
        // does not get the bit, so the lights of the frame do not split its permutations.
        const ShaderShared::ForwardLightingConstantBufferStruct& lights = manager->GetLightBuffer();
        if (lights.m_numPointLights == 0 && lights.m_numSpotLights == 0)
            key.m_omitted |= ShaderPermutationKey::kDirectionalLightsOnly;
    }
    if (!context->m_clipBoxEnabled) key.m_omitted |= ShaderPermutationKey::kNoClipBox;
    // Two different constants share a name here: the plain one is the feature bit, the qualified
    // one a texture slot. The feature bit stays set in the key, and the omission bit is added
    // beside it.
    if ((f & kColourTexture) && IsPlainWhiteTexture(m.m_textures[MaterialShadingState::kColourTexture]))
        key.m_omitted |= ShaderPermutationKey::kWhiteColourTexture;
    return key;
}

uint32_t Shader::VertexStageOmissions(const ShaderPermutationKey& key, const RenderContext& context,
                                      int32_t passType, bool bakedLight)
{
    // The passes whose pixel stages read the texture coordinate, the baked
    // light and the vertex position only through the surface's shading (or
    // not at all); the others (texture-space, capture, voxel and point
    // passes) read the vertex stage's output themselves.
    switch (passType) {
    case 0: case 1: case 3: case 4: case -5: case -18: case -19: case -22: case -23: case -25: break;
    default: return 0;
    }
    // A context without a camera counts as not panoramic, so its draws may leave out the stereo
    // offset.
    return VertexStageOmissions(
            key, context.m_camera && context.m_camera->IsKindOf(Scenegraph::PanoramaCameraNode::kTypeId), bakedLight);
}

// Returns bits to be added to key.m_omitted and does not change the key. Since kWhiteColourTexture
// is read from the key, that bit has to be settled first.
uint32_t Shader::VertexStageOmissions(const ShaderPermutationKey& key, bool panorama, bool bakedLight)
{
    if (key.m_customMask != 0 || !key.m_generatedCode.empty()) return 0;
    uint32_t omitted = 0;
    if (!panorama) omitted |= ShaderPermutationKey::kNoStereoOffset;
    // An element with baked light keeps its texture coordinates too, whatever its features, so the
    // test below is not reached.
    if (bakedLight) return omitted;
    omitted |= ShaderPermutationKey::kNoBakedLight;
    // Every feature under which a stage samples a texture at the surface's
    // coordinate or places the surface by it; the loader's white colour
    // texture is not sampled.
    constexpr uint32_t kReadsCoordinates =
        kViewportShadingMode | kTessellation | kNormalMapping | kParallax | kSelectMultipleMaterials |
        kObjectSpaceNormalMaps | kMetallicnessTexture | kSpecularMap | kDisplacement | kDiffuseMap | kEmissivenessMap |
        kUVCamera | kShadingNodes | kAlphaTexture | kUVRemapTexture | kRoughnessTexture | kUVCrop | kRenderToVoxels;
    // For DefaultMaterialMeshKey without a panorama camera or baked light, a real colour texture
    // gives 0x10 | 0x8 = 0x18. With kWhiteColourTexture in the key's omissions, the coordinates go
    // as well and the result is 0x38.
    const bool colourTexture = (key.m_features & kColourTexture) != 0 &&
                               (key.m_omitted & ShaderPermutationKey::kWhiteColourTexture) == 0;
    if ((key.m_features & kReadsCoordinates) == 0 && !colourTexture)
        omitted |= ShaderPermutationKey::kNoTextureCoordinates;
    return omitted;
}

// Joins the two steps for callers that need no vertex stage omissions, as none are added to the
// key on the way. The result is null when the permutation cannot be compiled.
ShaderPermutation* Shader::GetPermutationForDraw(RenderContext* context, RenderManager* manager, bool deformers,
                                                 bool fertilizer, bool lighting, int32_t normalMapMode,
                                                 int32_t alphaMode, int32_t instancing, uint32_t customMask,
                                                 bool tessellation, bool specularMap, bool diffuseMap,
                                                 bool displacement, bool roughnessTexture, bool renderToVoxels)
{
    return GetPermutation(BuildKeyForDraw(context, manager, deformers, fertilizer, lighting, normalMapMode, alphaMode,
                                          instancing, customMask, tessellation, specularMap, diffuseMap, displacement,
                                          roughnessTexture, renderToVoxels));
}

// The bit is the name's index, the same numbering MacrosOf uses to turn the mask back into
// defines: the third name gives 4. Reordering m_customDefineNames after permutations exist would
// make their stored masks mean other switches. A null or unknown name gives 0, which adds nothing
// to a mask.
uint32_t Shader::GetSwitchMask(const char* name) const
{
    if (!name) return 0;
    for (size_t i = 0; i < m_customDefineNames.size(); ++i)
        if (m_customDefineNames[i] == name) return 1u << (i % 32);
    return 0;
}

// The first call creates the object and adds no reference, while later calls add one, so each
// successful call needs one matching ReleaseDefaultUberShader. Neither path takes a lock.
Shader* Shader::AcquireDefaultUberShader()
{
    if (!m_defaultUberShader) {
        const EmbeddedEffect* source = FindEmbeddedEffect(kDefaultUberShaderName);
        TESS_GUARD_NULL(source, Error, kShaderSource, "source", "Error: the default uber shader is not embedded.");
        m_defaultUberShader = new Shader(source->m_data, source->m_size);
    } else {
        m_defaultUberShader->AddRef();
    }
    return m_defaultUberShader;
}

void Shader::ReleaseDefaultUberShader()
{
    // A call while no default shader exists does nothing. The static is not cleared here, because
    // other holders may remain after this release.
    if (m_defaultUberShader) m_defaultUberShader->Release(); // the destructor forgets it
}

} // namespace Tessarine::Fwd
