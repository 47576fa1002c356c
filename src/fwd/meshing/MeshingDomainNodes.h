#pragma once
// The domain operators of a meshing tree: they change space for their
// children instead of adding a shape, and combine their children's result
// with the level above by their own CSG mode. Repeat (modulo the spacing on
// chosen axes, optionally limited in count and to the positive side),
// mirror (absolute value on chosen axes minus an offset, octant modes also
// swap two coordinates), spherical inversion (10 / |p|^2 in the node's frame)
// and cloner (children evaluated again under a stepping transform).

#include "scenegraph/Parameter.h"
#include "fwd/meshing/MeshingBaseNode.h"

namespace Tessarine::Fwd {

class MeshingRepeatNode : public Scenegraph::WithParameters<MeshingRepeatNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = MeshingBaseNode::kTypeId * MeshingKindFactor::kRepeat;

    MeshingRepeatNode();
    enum Mode : int32_t { kX = 0, kY, kZ, kXY, kYZ, kXZ, kXYZ };

    uint32_t GetTypeId() const override { return kTypeId; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    // The spacings as the shader receives them: one below 1e-4 in magnitude
    // is sent as 1e6 (that axis is not repeated).
    void ShaderSpacing(float out[3]) const;

    Scenegraph::Envelope m_spacingX;
    Scenegraph::Envelope m_spacingY;
    Scenegraph::Envelope m_spacingZ;
    Scenegraph::Envelope m_countX;
    Scenegraph::Envelope m_countY;
    Scenegraph::Envelope m_countZ;
    int32_t m_repeatMode = kX;
    int32_t m_positiveOnly = 0;
    int32_t m_limitCount = 0;
};

inline constexpr Scenegraph::Parameter<MeshingRepeatNode> kMeshingRepeatNodeParameters[] = {
        {&MeshingRepeatNode::m_spacingX, "Repeat Spacing X", "1"},
        {&MeshingRepeatNode::m_spacingY, "Repeat Spacing Y", "1"},
        {&MeshingRepeatNode::m_spacingZ, "Repeat Spacing Z", "1"},
        {&MeshingRepeatNode::m_countX, "Repeat Count X"},
        {&MeshingRepeatNode::m_countY, "Repeat Count Y"},
        {&MeshingRepeatNode::m_countZ, "Repeat Count Z"},
};
constexpr const auto& ParametersOf(const MeshingRepeatNode*) { return kMeshingRepeatNodeParameters; }

class MeshingMirrorNode : public Scenegraph::WithParameters<MeshingMirrorNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = MeshingBaseNode::kTypeId * MeshingKindFactor::kMirror;

    MeshingMirrorNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;

    // 0 X, 1 Y, 2 Z, 3 XY, 4 YZ, 5 XZ, 6 XYZ axis; 7 XY, 8 YZ, 9 XZ octant.
    int32_t m_mirrorMode = 0;
    Scenegraph::Envelope m_offsetX;
    Scenegraph::Envelope m_offsetY;
    Scenegraph::Envelope m_offsetZ;
};

inline constexpr Scenegraph::Parameter<MeshingMirrorNode> kMeshingMirrorNodeParameters[] = {
        {&MeshingMirrorNode::m_offsetX, "Mirror Offset X"},
        {&MeshingMirrorNode::m_offsetY, "Mirror Offset Y"},
        {&MeshingMirrorNode::m_offsetZ, "Mirror Offset Z"},
};
constexpr const auto& ParametersOf(const MeshingMirrorNode*) { return kMeshingMirrorNodeParameters; }

class MeshingSphericalInversionNode : public MeshingBaseNode {
public:
    static constexpr uint32_t kTypeId = MeshingBaseNode::kTypeId * MeshingKindFactor::kSphericalInversion;

    uint32_t GetTypeId() const override { return kTypeId; }
};

class MeshingClonerNode : public Scenegraph::WithParameters<MeshingClonerNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = MeshingBaseNode::kTypeId * MeshingKindFactor::kCloner;

    MeshingClonerNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    // The integer part of "Num Repeats", at least 0.
    int32_t CloneCount() const;

    Scenegraph::Envelope m_numRepeats;
};

inline constexpr Scenegraph::Parameter<MeshingClonerNode> kMeshingClonerNodeParameters[] = {
        {&MeshingClonerNode::m_numRepeats, "Num Repeats", "5"},
};
constexpr const auto& ParametersOf(const MeshingClonerNode*) { return kMeshingClonerNodeParameters; }

} // namespace Tessarine::Fwd
