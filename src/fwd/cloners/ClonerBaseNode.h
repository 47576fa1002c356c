#pragma once
// The base of the scene nodes that draw their children many times, once per
// clone, from GPU records of CloneInstance (position, rotation, scale and
// colour per clone). It holds what the cloner kinds share: the "Effectors"
// input, the modes and switches of the grid, radial and iterative layouts,
// the 24 cloner envelopes and a copy of the world matrix. The static helpers
// below are the rules every cloner follows, whether it derives from this
// class or (like the cloners that take their layout from a mesh, a spline
// or an image) straight from Node: which children are cloned, how clones
// are split among them, which effectors run, and the render-context values
// a cloner writes while its children render.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/PropertyRow.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {
class CloneHelpers;
class RenderContext;
// The "Node Spawn Mode" choices: which of the children each clone takes.
inline constexpr Scenegraph::PropertyChoice kSpawnModes[] = {{0, "All"}, {1, "Iterate"}, {2, "Random"}};

} // namespace Tessarine::Fwd

namespace Tessarine::Scenegraph {

class ClonerNode : public WithParameters<ClonerNode, Node> {
public:
    static constexpr uint32_t kPrime = 1447;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    // Procedural-meshing nodes are never cloned as children.
    static constexpr uint32_t kMeshingBasePrime = 439;

    // Clones per cloner invocation, records after multiplication under a
    // parent cloner, cloneable children, links of "Effectors".
    static constexpr uint32_t kMaxClones = 262144;
    static constexpr uint32_t kMaxNestedRecords = 1048576;
    static constexpr uint32_t kMaxCloneableChildren = 256;
    static constexpr int32_t kMaxEffectorLinks = 1000;
    // The UV delta stride that makes a clone's UV index pair (k, k).
    static constexpr uint32_t kLinearUVDeltaStride = 268435456u;

    enum Mode : int32_t { kModeIterative = 0, kModeGrid = 1, kModeRadial = 2 };
    enum SpawnMode : int32_t { kSpawnAll = 0, kSpawnIterate = 1, kSpawnRandom = 2 };
    enum GridType : int32_t { kGridCubic = 0, kGridSpherical = 1, kGridCylindrical = 2 };
    enum GridSizeMode : int32_t { kGridTotalSize = 0, kGridSizePerClone = 1 };
    enum RadialPlane : int32_t { kPlaneXY = 0, kPlaneZY = 1, kPlaneXZ = 2 };

    // Indices into m_clonerEnvelopes, in the order GetEnvelopes lists them.
    enum ClonerEnvelope : int32_t {
        kNumClones,
        kFirstClone,
        kCloneScale,
        kUVScaleXDelta,
        kUVScaleYDelta,
        kUVOffsetXDelta,
        kUVOffsetYDelta,
        kUVCropLeftDelta,
        kUVCropRightDelta,
        kUVCropTopDelta,
        kUVCropBottomDelta,
        kGridSizeX,
        kGridSizeY,
        kGridSizeZ,
        kGridCountX,
        kGridCountY,
        kGridCountZ,
        kGridFill,
        kGridStaggerX,
        kGridStaggerY,
        kGridStaggerZ,
        kRadius,
        kRadialStartAngle,
        kRadialEndAngle,
        kNumClonerEnvelopes
    };

    ClonerNode();
    ~ClonerNode() override;
    ClonerNode(const ClonerNode&) = delete;
    ClonerNode& operator=(const ClonerNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Effectors", then the node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The node's, then the world matrix is kept in m_clonerWorldTransform.
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    // The node's copy; the copy shares the tracks of "Num Clones" and
    // "First Clone" and takes the mode, spawn mode and grid type.
    void CopyTo(BaseNode* destination) override;

    Envelope& GetClonerEnvelope(ClonerEnvelope which) { return m_clonerEnvelopes[size_t(which)]; }
    float GetClonerValue(ClonerEnvelope which) const { return m_clonerEnvelopes[size_t(which)].GetValue(); }

    // ---- the rules every cloner kind follows

    // The children a cloner draws, in child order, at most
    // kMaxCloneableChildren: enabled scene-graph nodes that are not
    // procedural-meshing nodes. Returns their number.
    static uint32_t CollectCloneableChildren(const BaseNode& cloner, std::vector<BaseNode*>& out);
    // True when an effector of "Effectors" writes clone colours.
    static bool EffectorsUseCloneColours(const NodeInput& effectors);
    // True when a live effector linked keeps per-clone state.
    static bool EffectorsKeepCloneState(const NodeInput& effectors);
    // Runs ApplyToClones of every linked effector that is enabled and in its
    // time range (scene time minus its start), in link order, over the
    // records of cloneBuffer whose number is countBuffer[0]. The dispatch
    // arguments are made once by helpers; clonerStartTime (seconds) is
    // added to the context's time while the effectors run.
    static void ApplyEffectors(const NodeInput& effectors, Fwd::RenderContext* context, Fwd::CloneHelpers& helpers,
                               D3D11::StructuredBuffer* cloneBuffer, D3D11::StructuredBuffer* countBuffer,
                               const Core::Matrix44& clonerTransform, float clonerStartTime);
    // The instance capacity of a clone-instance context: kMaxClones when
    // the cloner is drawn as a clone of a parent cloner, else the clone
    // count limited to kMaxClones and rounded up to a multiple of 16.
    static uint32_t InstanceCapacity(uint64_t cloneCount, bool nested);
    // n rounded up to a multiple of 16 (0 stays 0).
    static uint32_t RoundUpTo16(uint32_t n) { return (n + 15u) & ~15u; }
    // Which child (0 .. stride - 1) a clone goes to: index mod stride, or
    // CloneHelpers::Hash(index) mod stride under kSpawnRandom.
    static uint32_t SelectChild(uint32_t cloneIndex, uint32_t stride, int32_t spawnMode);

    // The render-context values a cloner writes while its children render:
    // the object bounds at +-1,000,000 (no child is culled by its own
    // bounds), the UV deltas of uvDeltas (scale X, Y, offset X, Y, crop
    // left, right, top, bottom) and the UV delta stride. Saved by
    // SaveCloneDrawState, put back by RestoreCloneDrawState.
    struct CloneDrawState {
        float m_bounds[6];
        float m_uvScaleDelta[2];
        float m_uvOffsetDelta[2];
        float m_uvCropDelta[4];
        uint32_t m_uvDeltaStride;
    };
    static CloneDrawState SaveCloneDrawState(const Fwd::RenderContext& context);
    static void RestoreCloneDrawState(Fwd::RenderContext& context, const CloneDrawState& state);
    static void WriteCloneDrawState(Fwd::RenderContext& context, const float uvDeltas[8], uint32_t uvDeltaStride);
    // The eight UV delta envelopes' current values, in WriteCloneDrawState's order.
    void GetUVDeltas(float out[8]) const;

    // The cloners whose children or generation are being processed, the
    // innermost last (render thread only). A cloner pushes itself while it
    // renders its children and while its generation runs.
    static void PushActiveCloner(BaseNode* cloner);
    static void PopActiveCloner();
    static const std::vector<BaseNode*>& GetActiveCloners();

    NodeInput m_effectors{"Effectors", kMaxEffectorLinks};
    std::vector<CpuCloneRecord> m_cpuRecords; // empty for the GPU cloners
    int32_t m_mode = kModeIterative;
    int32_t m_spawnMode = kSpawnAll;
    int32_t m_gridType = kGridCubic;
    int32_t m_gridSizeMode = kGridTotalSize;
    int32_t m_radialPlane = kPlaneXY;
    int32_t m_rotationAffectsPositions = 1;
    int32_t m_scaleAffectsPositions = 1;
    int32_t m_rotationAffectsClones = 1;
    int32_t m_scaleAffectsClones = 1;
    std::array<Envelope, kNumClonerEnvelopes> m_clonerEnvelopes;
    Core::Matrix44 m_clonerWorldTransform;
};

// The cloner envelopes stay an array the layouts read by index, named
// and defaulted in ClonerEnvelope order.
inline constexpr Parameter<ClonerNode> kClonerNodeParameters[] = {
        ListedBlock<ClonerNode, &ClonerNode::m_clonerEnvelopes>(),
};
constexpr const auto& ParametersOf(const ClonerNode*) { return kClonerNodeParameters; }

} // namespace Tessarine::Scenegraph
