#pragma once
// Modelling nodes made of the live particles of a GPU particle system:
// particle blobs (every particle a sphere, or a smooth blend of nearby
// ones, computed into a distance volume through a three-level sparse grid)
// and particle shapes (every particle a small solid of one primitive type,
// binned into a coarse grid whose cells the generated code visits).

#include "scenegraph/Parameter.h"
#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshingbase/MeshingPropertyChoices.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/SharedPropertyChoices.h"

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;

// What both kinds share: the "Particle Node" link, the particle-colour
// flag and the effect in use (the document may substitute one; empty falls
// back to the class's own).
class MeshingParticleBaseNode : public MeshingBaseNode {
public:
    // maxLinks: how many links "Particle Node" takes (the first is used).
    MeshingParticleBaseNode(BaseShader*& classEffect, const char* effectName, int32_t maxLinks);
    ~MeshingParticleBaseNode() override;

    // The linked particle system when it has a current buffer set; else null.
    Scenegraph::BaseNode* GetParticleSystem() const;
    bool HasGeneratorData() const override { return GetParticleSystem() != nullptr; }

    Scenegraph::NodeInput m_particleNode;
    int32_t m_useParticleColours = 0;
    MeshingEffectSlot m_shader;

protected:
    // The linked system's buffer set when it has position-life data and a
    // capacity (the passes' preconditions); else null.
    ParticleGPUBufferSet* ReadyBuffers() const;
    // Binds the system's particle buffers and material buffer.
    static void BindParticleBuffers(BaseShader* effect, ParticleGPUBufferSet& buffers);
};

class MeshingParticleNode2 : public Scenegraph::WithParameters<MeshingParticleNode2, MeshingParticleBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kParticleBlobs);
    static constexpr const char* kEffectName = "MeshingParticlesShader.fx";
    enum FieldMode : int32_t { kHardMinimum = 0, kSmoothBlend = 1 };
    // The sizes of the lists (entries). A frame that needs more refines
    // fewer cells: a cell whose particles do not fit keeps its coarser
    // distance, and workload entries beyond the list are dropped.
    static constexpr uint32_t kIndexCapacity = 8388608;
    static constexpr uint32_t kWorkloadCapacity = 1048576;
    static constexpr uint32_t kOutputResolution = 256;
    static constexpr uint32_t kLevels = 3;

    MeshingParticleNode2();
    ~MeshingParticleNode2() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t outputPotentials, int32_t flag1) override;
    void ReleaseGridResources() override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // S x B: the "Bounding Box" node's world transform (the node's own when
    // none is linked) after a scale and shift that widen the grid by one
    // cell on every side.
    Core::Matrix44 GetGridToWorld() const;
    // T x GetGridToWorld(), T taking [0, 1] to [-1, 1].
    Core::Matrix44 GetParticleGridTransform() const;
    D3D11::VolumeTexture* GetDistanceVolume() const { return m_distanceVolume; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_sizeRandomness;
    Scenegraph::Envelope m_blobSoftness;
    Scenegraph::Envelope m_errorDistance;
    int32_t m_fieldMode = kHardMinimum;
    uint32_t m_indexCapacity = kIndexCapacity;
    uint32_t m_workloadCapacity = kWorkloadCapacity;
    D3D11::VolumeTexture* m_distanceVolume = nullptr; // borrowed between prepare and release
    uint32_t m_gridWidth = 0, m_gridHeight = 0, m_gridDepth = 0;

private:
    void GenerateParticleDistances(RenderContext* context, BaseShader* effect, ParticleGPUBufferSet& buffers,
                                   int32_t outputPotentials);

    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
};

inline constexpr Scenegraph::Parameter<MeshingParticleNode2> kMeshingParticleNode2Parameters[] = {
        {&MeshingParticleNode2::m_particleSize, "Particle Size", "1"},
        {&MeshingParticleNode2::m_blobSoftness, "Blob Softness", "0.5"},
        {&MeshingParticleNode2::m_errorDistance, "Error Distance"},
        {&MeshingParticleNode2::m_sizeRandomness, "Size Randomness"},
};
constexpr const auto& ParametersOf(const MeshingParticleNode2*) { return kMeshingParticleNode2Parameters; }

class MeshingParticleSphereNode
    : public Scenegraph::WithParameters<MeshingParticleSphereNode, MeshingParticleBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kParticleShapes);
    static constexpr const char* kEffectName = "MeshingParticleSphereShader.fx";
    enum Shape : int32_t { kSphere = 0, kSmoothSpheres = 1, kBox = 2, kTorus = 3, kTriangularPrism = 4, kHexagonalPrism = 5 };
    // The size of the two lists (entries): a cell whose entries do not fit
    // lists none.
    static constexpr uint32_t kListCapacity = 1048576;

    MeshingParticleSphereNode();
    ~MeshingParticleSphereNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t outputPotentials, int32_t signedRange) override;
    void ReleaseGridResources() override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    D3D11::VolumeTexture* GetCellVolume() const { return m_cellVolume; }
    D3D11::StructuredBuffer* GetParticleList() const { return m_particleList; }
    D3D11::StructuredBuffer* GetRotationList() const { return m_rotationList; }
    D3D11::StructuredBuffer* GetRotationBuffer() const { return m_rotationBuffer; }

    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_potentialCutoff;
    int32_t m_gridDimension = 16;
    Core::Matrix44 m_gridToWorld;
    int32_t m_primitiveType = kSphere;
    uint32_t m_listCapacity = kListCapacity;
    D3D11::VolumeTexture* m_cellVolume = nullptr;      // borrowed per frame
    // The lists this node's cells point into, shared with the other
    // particle shapes prepared with it (null when not taken).
    D3D11::StructuredBuffer* m_particleList = nullptr;
    D3D11::StructuredBuffer* m_rotationList = nullptr;
    D3D11::StructuredBuffer* m_rotationBuffer = nullptr;

private:
    // Gives up this node's share of the lists.
    void ReleaseLists();
};

inline constexpr Scenegraph::Parameter<MeshingParticleSphereNode> kMeshingParticleSphereNodeParameters[] = {
        {&MeshingParticleSphereNode::m_particleSize, "Particle Size", "1"},
        {&MeshingParticleSphereNode::m_potentialCutoff, "Potential Cutoff", "1.0"},
};
constexpr const auto& ParametersOf(const MeshingParticleSphereNode*) { return kMeshingParticleSphereNodeParameters; }

// The rows the node types of the two particle shapes share: the
// particle-colour switch, which each lists amid its own rows, and the
// shader and the material colour after its CSG pair. The document side
// keeps the values of those two itself (it completes a declaration's rows
// before it declares them): the shader goes into the node on apply, the
// colour every frame.
inline constexpr const char* kMeshingParticleAttributes = "Attributes";
inline constexpr const char* kMeshingParticleShader = "Shader";
inline constexpr const char* kMeshingParticleMaterialColour = "Material Colour";
template <class N>
constexpr Scenegraph::PropertyRow<N> MeshingParticleColourSwitchRow()
{
    return Scenegraph::PropertyRow<N>{kMeshingParticleAttributes, "Use Particle Colours", "0"}
            .Copies(&MeshingParticleBaseNode::m_useParticleColours)
            .NumberedChoices(Scenegraph::kNoYesChoices);
}
template <class N>
constexpr Scenegraph::PropertyRow<N> MeshingParticleShaderRow()
{
    return Scenegraph::PropertyRow<N>{kMeshingParticleAttributes, kMeshingParticleShader, "0"}.Kind(
            Scenegraph::kRowResource);
}
template <class N>
constexpr Scenegraph::PropertyRow<N> MeshingParticleMaterialColourRow()
{
    return Scenegraph::PropertyRow<N>{kMeshingParticleAttributes, kMeshingParticleMaterialColour, "1,1,1,1"}
            .Kind(Scenegraph::kRowFloat)
            .Widget(Scenegraph::PropertyWidgets::WIDGET_COLOUR);
}

// "Particles As Primitives": its rows are parameters, choices and the
// shared rows alone.
struct MeshingParticleSphereNodeType : Scenegraph::NodeTypeDeclaration<MeshingParticleSphereNode> {
    using N = MeshingParticleSphereNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8C94AD8E-B661-4236-A87B-945711011A94",
                                                            "Particles As Primitives",
                                                            "Meshing Particle Primitive Node",
                                                            "Procedural::Generators",
                                                            0x508AFF,
                                                            "FwdMeshingParticleSphereNode"};
    static constexpr const char* kTypeName = "Meshing Particle Spheres";
    // The new node takes the catalogue's name, not the type's.
    static constexpr const char* kNodeName = "Particles As Primitives";
    static constexpr Scenegraph::PropertyChoice kPrimitives[] = {
            {0, "Spheres"}, {1, "Blobs"}, {2, "Boxes"}, {3, "Torus"}, {4, "Prisms"}, {5, "Hex Prisms"},
    };
    static constexpr const char* kAttributes = kMeshingParticleAttributes;
    static constexpr auto kCsgRows = MeshingCsgRows<N>(kAttributes, kMeshingCsgModesButSmoothSubtract.m_choices);
    static constexpr Row kMeshingParticleRows[] = {
            Row::Of(kAttributes, kMeshingParticleSphereNodeParameters, &N::m_particleSize).Default("0.1"),
            Row::Of(kAttributes, kMeshingParticleSphereNodeParameters, &N::m_potentialCutoff),
            MeshingParticleColourSwitchRow<N>(),
            Row{kAttributes, "Primitive Type", "0"}.Copies(&N::m_primitiveType).NumberedChoices(kPrimitives),
            kCsgRows[0],
            kCsgRows[1],
            MeshingParticleShaderRow<N>(),
            MeshingParticleMaterialColourRow<N>(),
    };
};

} // namespace Tessarine::Fwd
