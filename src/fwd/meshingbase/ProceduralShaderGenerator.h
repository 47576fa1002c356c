#pragma once
// Turns a procedural meshing tree into one HLSL function,
// EvaluateDistanceFieldLinear, which returns the signed distance of the
// modelled surface at a position and the colour of the nearest shape. The
// function and the declarations of every value it reads go in front of the
// source of a template effect (whose techniques call the function inside
// "#ifdef USE_GENERATED_SHADER"), and the whole is compiled as one effect.
//
// Every emitted node gets a record (MeshingNodeRecord): its kind, the CSG
// mode chosen for it, its structural settings and the names of its shader
// variables, formed from a per-kind prefix and counter ("Primitive0",
// "Dummy1"). Values are set by those names every frame (SetNodeParameters),
// so animation never recompiles; only structural changes rebuild the text
// (NeedsRecompile / HasTreeChanged), and the text is compiled only when it
// differs, without regard to case, from the current shader's source.
//
// Protocol for an owner (a root, or a node of another family that brings
// its own template effect and points the generator at a meshing root), each
// frame:
//   if (NeedsRecompile(template, root)) CompileForChildren(template, root, false, true);
//   if (!GetShader()) skip;
//   SetNodeParameters(context, root, nullptr); then run the owner's technique.
// Main thread only, like the scene graph that drives it.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "scenegraph/BaseNode.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class ShaderParam;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ProceduralShaderGenerator;
class RenderContext;

// One emitted node of the generated code.
struct MeshingNodeRecord {
    // Text slots: names of the node's shader variables by role, then two
    // code texts. Which role a slot holds depends on the kind.
    enum Slot : int32_t {
        kTransform = 0,
        kTransformScale = 1, // inverse transform (mirror, inversion); noise scale (fbm, pyroclastic)
        kSlot2 = 2,          // iteration transform, repeat size, mirror offset, inverse transform, amplitude ...
        kTexture = 3,        // texture or buffer
        kColourTexture = 4,  // colour texture or colour buffer
        kUvTexture = 5,
        kRotationBuffer = 6,
        kSlot7 = 7,        // repeat count, animation time, thickness, potential cutoff, falloff
        kSlot8 = 8,        // shell thickness, distance offset, lacunarity (fbm), first parameter (editable)
        kSlot9 = 9,        // size (primitive), gain (fractal), jitter (cells)
        kBlendWeight = 10, // CSG blend weight; colour 0 (fbm, pyroclastic); blend weight (texture map)
        kColour = 11,      // colour; colour 1 (fbm, pyroclastic)
        kSlot12 = 12,      // cloner count, particle index
        kSlot13 = 13,      // grid size, particle count
        kSlot14 = 14,      // gain (fbm), lacunarity (fractal), size (cells), power, second parameter, particle size
        kEnabled = 15,
        kIndexBuffer = 16,
        kCustomCsgCode = 17, // the node's custom CSG code
        kEditableCode = 18,  // the editable node's code
        kNameSlots = 17,
        kTextSlots = 19,
    };

    int32_t kind = 0;
    Scenegraph::BaseNode* node = nullptr;
    int32_t csgMode = 0;
    // Structural settings of the kind. The object volume keeps its fill mode
    // in option0 and its colour-volume and uv-volume flags in option1 and
    // option2, so that they take part in the change test.
    int32_t option0 = 0;
    int32_t option1 = 0;
    int32_t option2 = 0;
    int32_t affectColour = 0;
    int32_t alwaysEnabled = 0;
    std::string texts[kTextSlots];
    // The variables of the name slots in the shader the values were last set
    // on (null where that shader lacks one); found again whenever the shader
    // changes, so that the per-frame pass looks nothing up by name.
    D3D11::ShaderParam* params[kNameSlots] = {};

    const std::string& Name(int32_t slot) const { return texts[slot]; }
    D3D11::ShaderParam* Param(int32_t slot) const { return params[slot]; }
};

// What a node's parameter pass works with.
struct MeshingParameterFrame {
    RenderContext* context = nullptr;
    BaseShader* shader = nullptr;
    float time = 0.0f; // the context's time in seconds
    // The generator whose records are being set (its neutral texture stands
    // in for missing ones).
    ProceduralShaderGenerator* generator = nullptr;
};

class ProceduralShaderGenerator {
public:
    using NodeRecord = MeshingNodeRecord;
    using NodeList = Scenegraph::NodeList;

    // The counters the prefixes are numbered by.
    enum Counter : int32_t {
        kCounterVolume = 0,
        kCounterPrimitive,
        kCounterFractal,
        kCounterHeightmap,
        kCounterGroup,
        kCounterParticle,
        kCounterVoronoi,
        kCounterCount
    };

    // One line of the kind table, in test order.
    struct KindInfo {
        int32_t kind;
        uint32_t typeId;
        const char* prefix; // printf format taking the counter
        int32_t counter;
        bool combines;          // records its CSG mode (fbm, pyroclastic, editable, texture map do not)
        bool evaluatesChildren; // its code evaluates its own children
    };
    static constexpr uint32_t kKindCount = 21;
    static const KindInfo kKinds[kKindCount];

    // The near-surface band of the fbm and pyroclastic fragments.
    static constexpr float kNoiseBand = 1.0f;
    // Repeat spacings below this in magnitude are sent as kUnrepeatedSpacing.
    static constexpr float kMinRepeatSpacing = 1e-4f;
    static constexpr float kUnrepeatedSpacing = 1e6f;
    // The name of the in-memory effect the generated text is compiled as.
    static constexpr const char* kEffectName = "GeneratedMarchingCubesShader";

    ProceduralShaderGenerator();
    ~ProceduralShaderGenerator();
    ProceduralShaderGenerator(const ProceduralShaderGenerator&) = delete;
    ProceduralShaderGenerator& operator=(const ProceduralShaderGenerator&) = delete;

    // The kind of a node by the type tests in table order; null when none.
    static const KindInfo* FindKind(const Scenegraph::BaseNode* node);

    // --- change detection and compile
    bool NeedsRecompile(BaseShader* templateShader, Scenegraph::BaseNode* root);
    // Compares root's children with the records from index on; index is
    // advanced past the records that matched.
    bool HasTreeChanged(Scenegraph::BaseNode* root, uint32_t& index, bool first);
    // The same for a list of nodes (a tree without its root).
    bool HasListChanged(const NodeList& list, uint32_t& index, bool first);
    void CompileForChildren(BaseShader* templateShader, Scenegraph::BaseNode* root, bool octree, bool worldSpaceInput);
    void Compile(BaseShader* templateShader, const NodeList& list, bool octree, bool worldSpaceInput);
    // Appends the generated code (includes, declarations, samplers,
    // helpers, the function and its two shorter overloads) to out.
    void GenerateShaderCode(std::string& out, const NodeList& list, bool octree, bool worldSpaceInput);
    void GenerateNodeList(const NodeList& list, std::string& out, bool first, bool octree);
    // Appends the code of node's enabled children (none for null).
    void GenerateChildCode(Scenegraph::BaseNode* node, std::string& out, bool first, bool octree);
    // Installs a compiled effect stored by the document, unless the current
    // shader's source text equals text without regard to case. Bytes that
    // make no effect leave no shader, so the tree is compiled as usual.
    void SetPrecompiledShader(const char* text, const void* bytes, size_t size);

    // --- per-frame values
    // shader null: the generator's own; nothing when that is null too.
    void SetNodeParameters(RenderContext* context, Scenegraph::BaseNode* root, BaseShader* shader);

    // A digest of the values the last SetNodeParameters gave the shader's
    // variables (the records' and the globals', with the shader and its
    // compile), for an owner that keeps what it made from them while they
    // stand. 0 when the tree holds a kind whose values are not all such
    // variables (one that binds textures or buffers, or sets its values
    // itself), so that nothing made from it may be kept.
    uint64_t ValuesDigest() const;

    BaseShader* GetShader() const { return m_shader.Get(); }
    BaseShader* GetTemplateShader() const { return m_templateShader; }
    // The full text the current shader was compiled from (or stored with):
    // what a document stores beside the compiled bytes.
    const std::string& GetShaderText() const { return m_shaderText; }
    const std::vector<NodeRecord>& GetRecords() const { return m_records; }
    bool IsWorldSpaceInput() const { return m_worldSpaceInput; }
    float GetNoiseBand() const { return m_noiseBand; }
    // New shaders made by Compile (effects compiled or found in the shader
    // cache) since construction.
    uint32_t GetCompileCount() const { return m_compileCount; }

    // --- the combination step and the fragments
    // The nearest-surface colour update (when updateColour) and the merge of
    // the fragment's local `dist` into `sdfValue` by the recorded mode.
    static std::string AppendCsgCombination(const NodeRecord& record, const char* colourFactor, bool updateColour);
    // The opening of a leaf fragment: "\tif(enabled) {\n", or "\t{\n" when
    // the record is always enabled.
    static std::string LeafOpening(const NodeRecord& record);

    std::string GeneratePrimitiveCode(const NodeRecord& record);
    std::string GenerateGroupCode(const NodeRecord& record, bool octree);
    std::string GenerateRepeatCode(const NodeRecord& record, bool octree);
    std::string GenerateMirrorCode(const NodeRecord& record, bool octree);
    std::string GenerateSphericalInversionCode(const NodeRecord& record, bool octree);
    std::string GenerateClonerCode(const NodeRecord& record, bool octree);
    std::string GenerateFluidCode(const NodeRecord& record, bool octree);
    std::string GenerateFbmCode(const NodeRecord& record);
    std::string GeneratePyroclasticCode(const NodeRecord& record);
    std::string GenerateTextureMapCode(const NodeRecord& record);
    std::string GenerateEditableCode(const NodeRecord& record);

    // --- helpers of the parameter pass
    // The length of (k, k, k) transformed by m without translation, with
    // k = 1 / sqrt(3).
    static float UniformScale(const Core::Matrix44& m);
    // The lengths of the transformed X, Y and Z unit vectors, then the
    // uniform scale.
    static void AxisScales(const Core::Matrix44& m, float out[4]);
    // 1 when node's time range contains time (seconds), else 0.
    static uint32_t EnabledAt(const Scenegraph::BaseNode* node, float time);
    static Core::Matrix44 Inverse(const Core::Matrix44& m);
    // A 1 x 1 texture of zeros (one per generator) that stands in for a missing 2D
    // texture, so that no binding of an earlier frame is left to name a
    // freed one. Null when it cannot be made.
    D3D11::Texture* GetNeutralTexture();

private:
    enum Global : int32_t {
        kGlobalGridToWorld = 0,
        kGlobalDistanceScale,
        kGlobalPotentialCutoff,
        kGlobalOutputPotentials,
        kGlobalSealBoundaries,
        kGlobalCount
    };

    static void CollectChildren(Scenegraph::BaseNode* node, NodeList& out);
    void AppendDeclarations(const NodeRecord& record, const char* prefix);
    void FillNames(NodeRecord& record, const char* prefix, int32_t counter);
    std::string GenerateFragment(const NodeRecord& record, bool octree);
    void ResolveParams(BaseShader* shader);
    void SetKindParameters(const NodeRecord& record, const MeshingParameterFrame& frame);

    Core::Ref<BaseShader> m_shader;
    // The full text m_shader was made from (or stored with).
    std::string m_shaderText;
    Core::Ref<D3D11::Texture> m_neutralTexture;
    D3D11::ShaderParam* m_globals[kGlobalCount] = {};
    BaseShader* m_templateShader = nullptr;
    std::vector<NodeRecord> m_records;
    std::string m_declarations;
    std::set<std::string> m_declaredNames; // the variables m_declarations declares
    std::string m_function;
    int32_t m_counters[kCounterCount] = {};
    bool m_worldSpaceInput = true;
    float m_noiseBand = kNoiseBand;
    uint32_t m_compileCount = 0;
    // The shader whose variables the records' params point into.
    BaseShader* m_resolvedShader = nullptr;
    uint64_t m_resolvedGeneration = 0;
    uint64_t m_generation = 0;
};

} // namespace Tessarine::Fwd
