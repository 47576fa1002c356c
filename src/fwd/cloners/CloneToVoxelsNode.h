#pragma once
// The volume cloner ("Clone To Volume"): one clone of its children per
// occupied cell of an X x Y x Z voxel grid laid over its sources (objects,
// primitives, text, or a field). Each frame's first invocation rebuilds the
// grid on the GPU:
//
//   BuildVoxelBox      the box around the sources (5 % margin plus 0.1),
//                      or the cube -1..1 of a "Bounding Box" node
//   voxelisation       the sources drawn through the render pipeline's
//                      voxel pass into volumes 2 or 4 times finer, then
//                      reduced by a maximum ("DownsampleVoxelBuffer")
//   smoothing          direction and coverage move towards this frame's by
//                      the stiffness rates ("UpdateVoxelBuffer"), or follow
//                      a field's flow and density
//   BuildFilledOffsets each occupied cell's rank among the occupied cells,
//                      so a cell's clone keeps its slot between frames
//
// and the generation writes one record per occupied cell at its slot
// ("GenerateVoxelClones"), sized by the cell's coverage and optionally
// turned along its direction. The rest of the frame (clone sets, nested
// cloners, effectors, matrices) is the image cloner's.

#include "core/math/Matrix44.h"
#include "fwd/cloners/GpuLayoutClonerNode.h"
#include "fwd/cloners/VoxelClonerDeclaration.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class BoundingBoxDrawer;
class FieldNode;

class CloneToVoxelsNode : public Scenegraph::WithParameters<CloneToVoxelsNode, GpuLayoutClonerNode> {
public:
    static constexpr uint32_t kPrime = 4663;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kMaxVoxelsPerAxis = 256;
    static constexpr uint32_t kMaxClones = 262144;
    static constexpr const char* kEffectName = "CloneToVoxelsShader.fx";
    // The volumes of the sources' kinds accepted by "Source Object".
    static constexpr uint32_t kKinectMeshPrime = 1627;

    CloneToVoxelsNode();
    ~CloneToVoxelsNode() override;
    CloneToVoxelsNode(const CloneToVoxelsNode&) = delete;
    CloneToVoxelsNode& operator=(const CloneToVoxelsNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The voxel box: the cube -1..1 under the layer transform.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // The helpers' frame records and both voxel volumes.
    void ReleaseFrameResources() override;
    // "Source Object", "Effectors", "Bounding Box", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ClonerJobOwner.
    void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) override;

    // True while a linked source is enabled and time-dependent.
    bool HasTimeDependentSource() const;

    // The integer part of "Num Voxels X" / "Y" / "Z" when positive (NaN
    // counts 0), at most 256.
    uint32_t GetVoxelsX() const;
    uint32_t GetVoxelsY() const;
    uint32_t GetVoxelsZ() const;

    // ---- the voxel grid, in the order a rebuild runs them
    // The layer transform and clone scale of the sources' box; without a
    // source that yields a box (and without a "Bounding Box" node), the
    // cube -1..1 of the first source (or of the node) with a record.
    void BuildVoxelBox(RenderContext* context, uint32_t x, uint32_t y, uint32_t z);
    // The geometry sources voxelised into a new smoothed voxel volume.
    void GenerateCloneToVoxels(RenderContext* context, RenderManager* manager, const Core::Matrix44& layerTransform,
                               uint32_t x, uint32_t y, uint32_t z);
    // A field's density and flow into a new smoothed voxel volume.
    void UpdateVoxelBufferFromField(RenderContext* context, FieldNode* field, uint32_t x, uint32_t y, uint32_t z);
    // Each occupied cell's slot: a new filled-offset volume.
    void BuildFilledOffsets(RenderContext* context, uint32_t x, uint32_t y, uint32_t z);

    // The smoothing rates of a stiffness over a frame step dt (seconds):
    // stiffness x 100 x dt within 0.00001..1; a still frame (dt below
    // 0.000001) gives 1 for a stiffness above 0.99.
    static float AdaptionRate(float stiffness, float dt);
    // The fine voxelisation factor: 4 when an axis is below 32, else 2.
    static uint32_t FineFactor(uint32_t x, uint32_t y, uint32_t z);
    // The padded half extent of a box side: (max - min) / 2 x 1.05 + 0.1.
    static float PaddedHalfExtent(float minimum, float maximum);

    const Core::Matrix44& GetLayerTransform() const { return m_layerTransform; }
    const float* GetLayerCloneScale() const { return m_layerCloneScale; }
    D3D11::VolumeTexture* GetVoxelVolume() const { return m_voxelVolume; }
    D3D11::VolumeTexture* GetFilledOffsetVolume() const { return m_filledOffsetVolume; }

    Scenegraph::NodeInput m_sourceObject{"Source Object", 1000};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_numVoxelsX;
    Scenegraph::Envelope m_numVoxelsY;
    Scenegraph::Envelope m_numVoxelsZ;
    Scenegraph::Envelope m_scaleStiffness;
    Scenegraph::Envelope m_rotationStiffness;
    Scenegraph::Envelope m_cloneScale;
    int32_t m_rotationAffectsClones = 0;
    int32_t m_scaleAffectsClones = 0;
    int32_t m_colourClones = 0;
    int32_t m_spawnMode = 0;

private:
    static BaseShader* m_sharedEffect; // the class effect while a node holds it

    bool AnySourceActive(float time) const;
    // The box of one source in its own space; false when it yields none.
    static bool SourceBox(Scenegraph::BaseNode* source, float minimum[3], float maximum[3]);
    void ReleaseVolumes();
    void ReplaceVoxelVolume(D3D11::VolumeTexture* volume);

    D3D11::VolumeTexture* m_voxelVolume = nullptr;        // borrowed, kept across frames
    D3D11::VolumeTexture* m_filledOffsetVolume = nullptr; // borrowed, kept across frames
    Core::Matrix44 m_layerTransform;
    float m_layerCloneScale[3] = {1, 1, 1};
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer; // made on the first editor draw
    bool m_reportedNoBox = false;
};

inline constexpr Scenegraph::Parameter<CloneToVoxelsNode> kCloneToVoxelsNodeParameters[] = {
        {&CloneToVoxelsNode::m_numVoxelsX, "Num Voxels X"},
        {&CloneToVoxelsNode::m_numVoxelsY, "Num Voxels Y"},
        {&CloneToVoxelsNode::m_numVoxelsZ, "Num Voxels Z"},
        {&CloneToVoxelsNode::m_scaleStiffness, "Scale Stiffness", "1"},
        {&CloneToVoxelsNode::m_rotationStiffness, "Rotation Stiffness", "0.1"},
        {&CloneToVoxelsNode::m_cloneScale, "Clone Scale"},
};
constexpr const auto& ParametersOf(const CloneToVoxelsNode*) { return kCloneToVoxelsNodeParameters; }

// Its source is there while a linked source is enabled and time-dependent.
struct CloneToVoxelsNodeType : Scenegraph::NodeTypeDeclaration<CloneToVoxelsNode> {
    using N = CloneToVoxelsNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B6F31E27-0C5E-4E2F-9405-B5BCAA902776",
                                                            "Clone To Volume",
                                                            "Clone To Volume",
                                                            "Cloning",
                                                            0x7DAA78,
                                                            "FwdCloneToVoxels"};
    static constexpr auto kLead = VoxelClonerLeadRows(kCloneToVoxelsNodeParameters);
    static constexpr Row kVoxelClonerRows[] = {
            kLead[0],
            kLead[1],
            kLead[2],
            kLead[3],
            kLead[4],
            kLead[5],
            kLead[6],
            Row::Of(kVoxelClonerAttributes, kCloneToVoxelsNodeParameters, &N::m_rotationStiffness),
            Row::Of(kVoxelClonerAttributes, kCloneToVoxelsNodeParameters, &N::m_scaleStiffness),
            VoxelClonerShaderRow<N>(),
    };
    static constexpr auto kSourceAvailable = &N::HasTimeDependentSource;
};

} // namespace Tessarine::Fwd
