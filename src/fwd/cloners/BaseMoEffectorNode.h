#pragma once
// The base of the run-time effectors: nodes that a cloner (or a text node,
// for its characters) hands its buffer of CloneInstance records every frame,
// and that move, turn, scale, colour or remove the records inside their
// falloff region, on the GPU. What every effector shares lives here: the
// falloff shape, the nine effector envelopes, how a change is applied
// (add, multiply or replace), how strongly ("Blend Amount"), in which space,
// and a running clock for effectors that animate. ApplyEffectorKernel runs
// the steps every effector's ApplyToClones shares; each effector chooses
// its technique and sets its own values first.

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {
class BaseShader;
class RenderContext;
} // namespace Tessarine::Fwd

namespace Tessarine::Scenegraph {

// A clone kept on the CPU (fracture pieces and the like): position,
// rotation (pitch, heading, bank) and scale, and the scene node it stands
// for (null when new).
struct CpuCloneRecord {
    float m_position[3] = {0, 0, 0};
    float m_rotation[3] = {0, 0, 0};
    float m_scale[3] = {1, 1, 1};
    BaseNode* m_node = nullptr;
};

class BaseMoEffectorNode : public WithParameters<BaseMoEffectorNode, Node> {
public:
    static constexpr uint32_t kPrime = 1753;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    // The effect every effector's kernels are in.
    static constexpr const char* kEffectName = "CloneAffectorsShader.fx";
    // The kind of node "Procedural Falloff" accepts (procedural-meshing roots).
    static constexpr uint32_t kMeshingBaseRootPrime = 601;

    enum FalloffMode : int32_t {
        kFalloffInfinite = 0,
        kFalloffBox = 1,
        kFalloffCapsule = 2,
        kFalloffCone = 3,
        kFalloffCylinder = 4,
        kFalloffLinear = 5,
        kFalloffSphere = 6,
        kFalloffSpline = 7,
        kFalloffTorus = 8,
        kFalloffProcedural = 9,
    };
    enum SpaceMode : int32_t { kSpaceEffector = 0, kSpaceCloner = 1, kSpaceObject = 2 };
    enum ApplyMode : int32_t { kApplyAdd = 0, kApplyMultiply = 1, kApplyReplace = 2 };
    enum ActiveChannel : int32_t { kChannelPosition = 1, kChannelRotation = 2, kChannelScale = 4 };
    // Indices into m_effectorEnvelopes.
    enum EffectorChannel : int32_t {
        kPositionX,
        kPositionY,
        kPositionZ,
        kRotationH,
        kRotationP,
        kRotationB,
        kScaleX,
        kScaleY,
        kScaleZ
    };

    BaseMoEffectorNode();
    ~BaseMoEffectorNode() override;
    BaseMoEffectorNode(const BaseMoEffectorNode&) = delete;
    BaseMoEffectorNode& operator=(const BaseMoEffectorNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The node's update, then the running clock moves on by rate x time step.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // Only the running clock moves on.
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // "Procedural Falloff", then the node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // The node's copy, the falloff and space settings, and shared tracks for
    // the falloff and effector envelopes.
    void CopyTo(BaseNode* destination) override;

    // Changes the count records of a CPU list; parent maps their positions
    // to world space. Nothing in the base.
    virtual void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent);
    // Changes the records of cloneBuffer (CloneInstance, bound read-write)
    // whose number is element 0 of countBuffer, dispatched indirectly with
    // dispatchArguments (CloneHelpers::GetDispatchArguments of that count);
    // clonerTransform maps record positions to world space.
    virtual void ApplyToClones(Fwd::RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                               D3D11::StructuredBuffer* countBuffer,
                               D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                               const Core::Matrix44& clonerTransform) = 0;
    // True for an effector that writes clone colours: cloners then keep a
    // colour per clone.
    virtual bool UsesCloneColours() const { return false; }
    // True for an effector that keeps something of each clone from frame
    // to frame (a simulation): every clone of every frame must reach it.
    virtual bool KeepsCloneState() const { return false; }
    // How fast the running clock goes (1 = real time).
    virtual double GetAnimationRate() const { return 1.0; }

    double GetRunningClock() const { return m_runningClock; }

    NodeInput m_proceduralFalloff{"Procedural Falloff", 1};
    float m_falloffSize[3] = {1, 1, 1};
    Envelope m_innerFalloff;
    Envelope m_falloff;
    Envelope m_falloffPower;
    int32_t m_falloffMode = kFalloffInfinite;
    int32_t m_linearFalloffAxis = 0; // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z
    int32_t m_invertFalloff = 0;
    std::array<Envelope, 9> m_effectorEnvelopes{
            Envelope{"Effector Position X", 0.0f},       Envelope{"Effector Position Y", 0.0f},
            Envelope{"Effector Position Z", 0.0f},       Envelope{"Effector Rotation H", 0.0f, true},
            Envelope{"Effector Rotation P", 0.0f, true}, Envelope{"Effector Rotation B", 0.0f, true},
            Envelope{"Effector Scale X", 0.0f},          Envelope{"Effector Scale Y", 0.0f},
            Envelope{"Effector Scale Z", 0.0f}};
    Envelope m_blendAmount;
    int32_t m_updateTimeMode = 1; // 0 locked to the timecode, 1 running
    int32_t m_spaceMode = kSpaceCloner;
    int32_t m_activeChannels = 0; // ActiveChannel bits
    int32_t m_applyModePosition = kApplyAdd;
    int32_t m_applyModeRotation = kApplyAdd;
    int32_t m_applyModeScale = kApplyAdd;

protected:
    // The steps every effector's ApplyToClones shares: picks the effect (the
    // shared compiled one, or the procedural one in falloff mode 9), selects
    // the technique, sets the falloff, effector and space values and runs
    // one indirect dispatch over the records. Set the effector's own values
    // on the effect (GetEffect) before calling. Nothing without an effect,
    // the technique or a buffer.
    void ApplyEffectorKernel(Fwd::RenderContext* context, const char* technique, D3D11::StructuredBuffer* cloneBuffer,
                             D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                             const Core::Matrix44& clonerTransform);
    // The effect ApplyEffectorKernel will use this frame (null when none);
    // made on first use, shared by every effector.
    Fwd::BaseShader* GetEffect();
    // parent x (effector world)^-1: maps CPU record positions into the
    // effector's space.
    Core::Matrix44 GetCpuFalloffTransform(const Core::Matrix44& parent) const;
    // The CPU weight of a record at position, with local from
    // GetCpuFalloffTransform: linear and sphere shapes (no inner falloff,
    // power or invert on this path), 1 for every other mode.
    float GetCpuFalloffWeight(const Core::Matrix44& local, const float position[3]) const;

    // The weight the kernels give a clone at position (cloner space, local
    // from GetCpuFalloffTransform): every falloff shape with a kernel (linear,
    // sphere, box; procedural as the distance), the inner falloff, power and
    // invert; 1 for the other shapes.
    float GetFalloffWeightAt(const Core::Matrix44& local, const float position[3]) const;

    // The plain CPU form: with the CPU weight g of each record, position +=
    // g x the effector position, rotation and scale likewise, per active
    // channel.
    void AddEffectorValuesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) const;
    // The randomise CPU form: the same with a random fraction per value,
    // drawn by record order (a counter n from 0, 9 values per record:
    // Triple(n, -1, 1) for the position, Triple(n + 3, 0, 1) for the
    // rotation, Triple(n + 6, 0, 1) for the scale).
    void AddRandomisedValuesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) const;

    // The translation, rotation (pitch, heading, bank) and scale the kernel
    // receives as "AFFECTORTRANSLATION", "AFFECTORROTATION" and
    // "AFFECTORSCALE": the nine effector envelopes' current values.
    virtual void GetKernelEffectorValues(float translation[3], float rotation[3], float scale[3]) const;

    // The time an animated effector runs at: in "Running / Loopable" mode
    // the running clock; locked to the timecode, the context's time since
    // the node's start times GetAnimationRate. 0 without a context.
    float GetAnimationTime(const RenderContext* context) const;

    // The last enabled, in-range link of "Procedural Falloff" of the
    // procedural-meshing root kind (any time when context is null), or null.
    BaseNode* FindProceduralFalloffSource(const RenderContext* context) const;

    // The falloff terms the kernels read: the inverse size per axis (the
    // falloff width, times the falloff size in box mode), the inner falloff,
    // the power and the blend amount, with their limits applied.
    struct SizeTerms {
        float m_inverseSize[3] = {1, 1, 1};
        float m_inner = 0.0f;
        float m_power = 1.0f;
        float m_blend = 1.0f;
    };
    SizeTerms GetSizeTerms() const;

    double m_runningClock = 0.0;

private:
    Fwd::BaseShader* m_effect = nullptr; // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<BaseMoEffectorNode> kBaseMoEffectorNodeParameters[] = {
        {&BaseMoEffectorNode::m_falloff, "Falloff", "1"},
        {&BaseMoEffectorNode::m_innerFalloff, "Inner Falloff"},
        {&BaseMoEffectorNode::m_falloffPower, "Falloff Power", "1"},
        {&BaseMoEffectorNode::m_blendAmount, "Blend Amount", "1"},
        // The effector transform's nine envelopes stay an array: the kernels
        // and the apply step walk them by channel.
        ListedBlock<BaseMoEffectorNode, &BaseMoEffectorNode::m_effectorEnvelopes>(),
};
constexpr const auto& ParametersOf(const BaseMoEffectorNode*) { return kBaseMoEffectorNodeParameters; }

} // namespace Tessarine::Scenegraph
