#pragma once
// The noise and displacement nodes of a meshing tree that hold settings
// only (the pyroclastic node, which runs a GPU pass, has a file of its own):
// - fractal: fractional-Brownian-motion noise as a shape in its unit cube
//   (texture, simplex or time-evolving simplex noise), combined by its CSG
//   mode; its animation time grows every update by rate x step x 0.1;
// - cells: cellular noise as a shape;
// - fbm: noise displacement of the surface built before it (near the
//   surface only), tinting the colour between two colours;
// - texture map: a texture projected onto the colour (it changes no
//   distance), with a box falloff in its own frame;
// - editable: the author's own HLSL with three animated parameters;
// - displacement: carries its settings but contributes nothing (the
//   generator has no fragment for it and skips it with its children).
// Their fragments are written by the generator (fbm, texture map, editable)
// or by the node (fractal, cells); the values are set each frame here.

#include "scenegraph/Parameter.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class MeshingFractalNode : public Scenegraph::WithParameters<MeshingFractalNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kFractal);
    enum NoiseType : int32_t { kFastNoise = 0, kNoise3D = 1, kNoise4D = 2 };
    static constexpr int32_t kMaxOctaves = 16;

    MeshingFractalNode();
    ~MeshingFractalNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The base's update, then the animation time grows by "Animation Rate"
    // x the frame step x 0.1.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // "Transform Controller", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ResetAnimationTime() { m_animationTime = 0.0f; }
    // The octave count the code is written with: 1 to 16.
    int32_t ClampedOctaves() const;

    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    Scenegraph::NodeInput m_transformController{"Transform Controller", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_distanceOffset;
    Scenegraph::Envelope m_lacunarity;
    Scenegraph::Envelope m_gain;
    Scenegraph::Envelope m_animationRate;
    int32_t m_octaves = 3;
    int32_t m_noiseType = kFastNoise;
    float m_animationTime = 0.0f;
};

inline constexpr Scenegraph::Parameter<MeshingFractalNode> kMeshingFractalNodeParameters[] = {
        {&MeshingFractalNode::m_distanceOffset, "Distance Offset", "0.1"},
        {&MeshingFractalNode::m_lacunarity, "Lacunarity", "2.0"},
        {&MeshingFractalNode::m_gain, "Gain", "0.5"},
        {&MeshingFractalNode::m_animationRate, "Animation Rate"},
};
constexpr const auto& ParametersOf(const MeshingFractalNode*) { return kMeshingFractalNodeParameters; }

class MeshingCellsNode : public Scenegraph::WithParameters<MeshingCellsNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kCells);

    MeshingCellsNode();
    ~MeshingCellsNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Transform Controller", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    Scenegraph::NodeInput m_transformController{"Transform Controller", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_distanceOffset;
    Scenegraph::Envelope m_cellSize;
    Scenegraph::Envelope m_jitter;
};

inline constexpr Scenegraph::Parameter<MeshingCellsNode> kMeshingCellsNodeParameters[] = {
        {&MeshingCellsNode::m_distanceOffset, "Distance Offset", "0.1"},
        {&MeshingCellsNode::m_cellSize, "Cell Size", "5.0"},
        {&MeshingCellsNode::m_jitter, "Jitter", "0.5"},
};
constexpr const auto& ParametersOf(const MeshingCellsNode*) { return kMeshingCellsNodeParameters; }

class MeshingFbmNode : public Scenegraph::WithParameters<MeshingFbmNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kFbm);
    enum DisplacementMode : int32_t { kAdd = 0, kSubtract = 1, kAddSigned = 2 };

    MeshingFbmNode();
    ~MeshingFbmNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    int32_t m_octaves = 4;
    float m_colour0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_colour1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_amplitude;
    Scenegraph::Envelope m_lacunarity;
    Scenegraph::Envelope m_gain;
    int32_t m_displacementMode = kAdd;
};

inline constexpr Scenegraph::Parameter<MeshingFbmNode> kMeshingFbmNodeParameters[] = {
        {&MeshingFbmNode::m_noiseScale, "Noise Scale", "3"},
        {&MeshingFbmNode::m_amplitude, "Amplitude", "0.1"},
        {&MeshingFbmNode::m_lacunarity, "Lacunarity", "2"},
        {&MeshingFbmNode::m_gain, "Gain", "0.5"},
};
constexpr const auto& ParametersOf(const MeshingFbmNode*) { return kMeshingFbmNodeParameters; }

class MeshingTextureMapNode : public Scenegraph::WithParameters<MeshingTextureMapNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kTextureMap);

    MeshingTextureMapNode();
    ~MeshingTextureMapNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Uv Transform", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The world matrix of the node linked to "Uv Transform", identity when none.
    void GetUvTransform(Core::Matrix44& out) const;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    Scenegraph::NodeInput m_uvTransform{"Uv Transform", 1};
    D3D11::Texture* m_colourTexture = nullptr; // not owned
    Scenegraph::Envelope m_blendWeight;
    Scenegraph::Envelope m_falloffRadius;
    Scenegraph::Envelope m_falloffPower;
};

inline constexpr Scenegraph::Parameter<MeshingTextureMapNode> kMeshingTextureMapNodeParameters[] = {
        {&MeshingTextureMapNode::m_blendWeight, "Blend Weight", "1"},
        {&MeshingTextureMapNode::m_falloffRadius, "Falloff Radius", "1"},
        {&MeshingTextureMapNode::m_falloffPower, "Falloff Power", "1"},
};
constexpr const auto& ParametersOf(const MeshingTextureMapNode*) { return kMeshingTextureMapNodeParameters; }

class MeshingEditableNode : public Scenegraph::WithParameters<MeshingEditableNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kEditable);

    MeshingEditableNode();
    ~MeshingEditableNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    std::string m_code;
    Scenegraph::Envelope m_param0;
    Scenegraph::Envelope m_param1;
    Scenegraph::Envelope m_param2;
};

inline constexpr Scenegraph::Parameter<MeshingEditableNode> kMeshingEditableNodeParameters[] = {
        {&MeshingEditableNode::m_param0, "Param 0", "1"},
        {&MeshingEditableNode::m_param1, "Param 1", "1"},
        {&MeshingEditableNode::m_param2, "Param 2", "1"},
};
constexpr const auto& ParametersOf(const MeshingEditableNode*) { return kMeshingEditableNodeParameters; }

class MeshingDisplacementNode : public Scenegraph::WithParameters<MeshingDisplacementNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 443;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    enum Direction : int32_t { kNormal = 0, kSpherical = 1, kDirectional = 2 };

    MeshingDisplacementNode();
    ~MeshingDisplacementNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    Scenegraph::Envelope m_blendWeight;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_noiseAmount;
    Scenegraph::Envelope m_noiseRate;
    int32_t m_direction = kNormal;
    BaseShader* m_shader = nullptr; // not owned
};

inline constexpr Scenegraph::Parameter<MeshingDisplacementNode> kMeshingDisplacementNodeParameters[] = {
        {&MeshingDisplacementNode::m_blendWeight, "Blend Weight", "1"},
        {&MeshingDisplacementNode::m_radius, "Radius", "1000"},
        {&MeshingDisplacementNode::m_noiseScale, "Noise Scale", "1"},
        {&MeshingDisplacementNode::m_noiseAmount, "Noise Amount", "1"},
        {&MeshingDisplacementNode::m_noiseRate, "Noise Rate", "1"},
};
constexpr const auto& ParametersOf(const MeshingDisplacementNode*) { return kMeshingDisplacementNodeParameters; }

} // namespace Tessarine::Fwd
