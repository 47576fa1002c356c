/*
 * Declares the domain operators together with their editor descriptions. Each class keeps
 * whole-number switches, which go into the generator's record, apart from envelopes, which are
 * evaluated when their value is needed. A parameter table next to the class gives each envelope
 * its name and default, and the node type's rows refer back to that table. A new envelope
 * therefore needs a member, a table entry and a row.
 */
#pragma once
// The domain operators of a meshing tree: they change space for their
// children instead of adding a shape, and combine their children's result
// with the level above by their own CSG mode. Repeat (modulo the spacing on
// chosen axes, optionally limited in count and to the positive side),
// mirror (absolute value on chosen axes minus an offset, octant modes also
// swap two coordinates), spherical inversion (10 / |p|^2 in the node's frame)
// and cloner (children evaluated again under a stepping transform).

#include "scenegraph/Parameter.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPropertyChoices.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class MeshingRepeatNode : public Scenegraph::WithParameters<MeshingRepeatNode, MeshingBaseNode> {
public:
    // The factor has to differ from that of every other kind, since the type id is how the
    // generator tells kinds apart. Deriving from the base's id keeps
    // IsKindOf(MeshingBaseNode::kTypeId) true, which the root's prepare and release loops rely on.
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kRepeat);

    MeshingRepeatNode();
    // The values run from 0 to 6 and are passed on unchanged as option2, so their order is part of
    // the contract with the generator. The mirror's first seven modes use the same order, with YZ
    // as 4 before XZ as 5.
    enum Mode : int32_t { kX = 0, kY, kZ, kXY, kYZ, kXZ, kXYZ };

    uint32_t GetTypeId() const override { return kTypeId; }
    // Writes the limit switch, the positive-side switch and the mode; spacings and counts are not
    // part of the record.
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    // The spacings as the shader receives them: one below 1e-4 in magnitude
    // is sent as 1e6 (that axis is not repeated).
    void ShaderSpacing(float out[3]) const;

    // Raw values as set; read them through ShaderSpacing for the shader, because a spacing near
    // zero cannot serve as the divisor of a modulo.
    Scenegraph::Envelope m_spacingX;
    Scenegraph::Envelope m_spacingY;
    Scenegraph::Envelope m_spacingZ;
    // The counts stay set while m_limitCount is 0, so switching the limit off and on again does
    // not lose them.
    Scenegraph::Envelope m_countX;
    Scenegraph::Envelope m_countY;
    Scenegraph::Envelope m_countZ;
    int32_t m_repeatMode = kX;
    // Recorded as option1.
    int32_t m_positiveOnly = 0;
    // Recorded as option0, ahead of m_positiveOnly, which is the reverse of the order in which the
    // two are declared.
    int32_t m_limitCount = 0;
};

// Placed after the class because the entries take addresses of its members. Being inline, it is
// one object across all translation units, so the constructor, the listing and the editor rows
// share the same names and defaults.
inline constexpr Scenegraph::Parameter<MeshingRepeatNode> kMeshingRepeatNodeParameters[] = {
        {&MeshingRepeatNode::m_spacingX, "Repeat Spacing X", "1"},
        {&MeshingRepeatNode::m_spacingY, "Repeat Spacing Y", "1"},
        {&MeshingRepeatNode::m_spacingZ, "Repeat Spacing Z", "1"},
        {&MeshingRepeatNode::m_countX, "Repeat Count X", "5"},
        {&MeshingRepeatNode::m_countY, "Repeat Count Y", "5"},
        {&MeshingRepeatNode::m_countZ, "Repeat Count Z", "5"},
};
// The argument serves only to select the overload by type and is never read, so a null pointer
// will do. A derived class without its own overload would resolve to the nearest base's table.
constexpr const auto& ParametersOf(const MeshingRepeatNode*) { return kMeshingRepeatNodeParameters; }

class MeshingMirrorNode : public Scenegraph::WithParameters<MeshingMirrorNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kMirror);

    MeshingMirrorNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    // Fills only option2, the same slot the repeat node uses for its mode; the other option words
    // are left as they were.
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;

    // 0 X, 1 Y, 2 Z, 3 XY, 4 YZ, 5 XZ, 6 XYZ axis; 7 XY, 8 YZ, 9 XZ octant.
    int32_t m_mirrorMode = 0;
    // Subtracted after the absolute value is taken: with an offset of 1, both x = 3 and x = -3 map
    // to 2.
    Scenegraph::Envelope m_offsetX;
    Scenegraph::Envelope m_offsetY;
    Scenegraph::Envelope m_offsetZ;
};

inline constexpr Scenegraph::Parameter<MeshingMirrorNode> kMeshingMirrorNodeParameters[] = {
        {&MeshingMirrorNode::m_offsetX, "Mirror Offset X", "1"},
        {&MeshingMirrorNode::m_offsetY, "Mirror Offset Y", "1"},
        {&MeshingMirrorNode::m_offsetZ, "Mirror Offset Z", "1"},
};
constexpr const auto& ParametersOf(const MeshingMirrorNode*) { return kMeshingMirrorNodeParameters; }

// Has no settings beyond the base's, so it needs neither a parameter table nor a
// FillGeneratorRecord, and ParametersOf on it finds the base's table. At a distance of 2 from the
// origin the factor 10 / |p|^2 is 2.5, which puts the point at distance 5.
class MeshingSphericalInversionNode : public MeshingBaseNode {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kSphericalInversion);

    uint32_t GetTypeId() const override { return kTypeId; }
};

// Leaves the record's option words alone; its one setting is an envelope, and CloneCount turns
// that into a whole number.
class MeshingClonerNode : public Scenegraph::WithParameters<MeshingClonerNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kCloner);

    MeshingClonerNode();

    uint32_t GetTypeId() const override { return kTypeId; }
    // The integer part of "Num Repeats", at least 0.
    int32_t CloneCount() const;

    // A float that may be fractional, negative or huge; use CloneCount wherever a loop count is
    // needed.
    Scenegraph::Envelope m_numRepeats;
};

// The name here differs from the label in the editor row below, so a search for one will not find
// the other.
inline constexpr Scenegraph::Parameter<MeshingClonerNode> kMeshingClonerNodeParameters[] = {
        {&MeshingClonerNode::m_numRepeats, "Num Repeats", "5"},
};
constexpr const auto& ParametersOf(const MeshingClonerNode*) { return kMeshingClonerNodeParameters; }

// The domain types' node types: each its own CSG mode (the full list, or
// without the smooth subtraction) and blend weight, then its values.
struct MeshingRepeatNodeType : Scenegraph::NodeTypeDeclaration<MeshingRepeatNode> {
    using N = MeshingRepeatNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"99856006-ACCB-45fa-8732-94A832FC44D5",
                                                            "Repeat",
                                                            "Meshing Repeat Node",
                                                            "Procedural::Cloning",
                                                            0x508AFF,
                                                            "FwdMeshingRepeatNode"};
    static constexpr const char* kTypeName = "Meshing Repeat";
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    // Has to be declared before kRows, whose initialiser copies its two entries.
    static constexpr auto kCsgRows = MeshingCsgRows<N>("Attributes", kMeshingCsgModes);
    // Switches are described in place with a default of "0", matching the members' initial values,
    // whereas envelope rows are looked up by member in the parameter table and so repeat neither
    // name nor default.
    static constexpr Row kRows[] = {
            kCsgRows[0],
            kCsgRows[1],
            Row{"Attributes", "Repeat Mode", "0"}.Copies(&N::m_repeatMode).NumberedChoices(kMeshingAxes),
            Row{"Attributes", "Repeat Positive Direction Only", "0"}.Copies(&N::m_positiveOnly).Widget(kCheckBox),
            Row{"Attributes", "Limit Repeat Count", "0"}.Copies(&N::m_limitCount).Widget(kCheckBox),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_spacingX),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_spacingY),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_spacingZ),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_countX),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_countY),
            Row::Of("Attributes", kMeshingRepeatNodeParameters, &N::m_countZ),
    };
};

// Offers the full CSG list, as the repeat and clone types do; its mode list adds the octant modes
// 7 to 9 to the axis modes.
struct MeshingMirrorNodeType : Scenegraph::NodeTypeDeclaration<MeshingMirrorNode> {
    using N = MeshingMirrorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"5FE11368-A204-4305-8F61-8D90C7B8398A",
                                                            "Mirror",
                                                            "Meshing Mirror Node",
                                                            "Procedural::Cloning",
                                                            0x508AFF,
                                                            "FwdMeshingMirrorNode"};
    static constexpr const char* kTypeName = "Meshing Mirror";
    static constexpr auto kCsgRows = MeshingCsgRows<N>("Attributes", kMeshingCsgModes);
    static constexpr Row kRows[] = {
            kCsgRows[0],
            kCsgRows[1],
            Row{"Attributes", "Mirror Mode", "0"}.Copies(&N::m_mirrorMode).NumberedChoices(kMeshingAxesAndOctants),
            Row::Of("Attributes", kMeshingMirrorNodeParameters, &N::m_offsetX),
            Row::Of("Attributes", kMeshingMirrorNodeParameters, &N::m_offsetY),
            Row::Of("Attributes", kMeshingMirrorNodeParameters, &N::m_offsetZ),
    };
};

struct MeshingClonerNodeType : Scenegraph::NodeTypeDeclaration<MeshingClonerNode> {
    using N = MeshingClonerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3D2E91C5-1280-4c0e-B094-5C5F34A46329",
                                                            "Clone",
                                                            "Meshing Cloner Node",
                                                            "Procedural::Cloning",
                                                            0x508AFF,
                                                            "FwdMeshingClonerNode"};
    static constexpr const char* kTypeName = "Meshing Cloner";
    static constexpr auto kCsgRows = MeshingCsgRows<N>("Attributes", kMeshingCsgModes);
    // Named replaces the table's "Num Repeats" by "Clone Count" for this row alone; the parameter
    // table itself keeps its name.
    static constexpr Row kRows[] = {
            kCsgRows[0],
            kCsgRows[1],
            Row::Of("Attributes", kMeshingClonerNodeParameters, &N::m_numRepeats).Named("Clone Count"),
    };
};

struct MeshingSphericalInversionNodeType : Scenegraph::NodeTypeDeclaration<MeshingSphericalInversionNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"83F6B4EA-716D-4536-AB26-4201048F4C7E",
                                                            "Spherical Inversion",
                                                            "Meshing Spherical Inversion Node",
                                                            "Test",
                                                            0x508AFF,
                                                            "FwdMeshingSphericalInversionNode"};
    static constexpr const char* kTypeName = "Meshing Spherical Inversion";
    // The list without smooth subtraction is wrapped in an object, hence the m_choices, while the
    // full list is passed directly.
    static constexpr auto kCsgRows =
            MeshingCsgRows<MeshingSphericalInversionNode>("Attributes", kMeshingCsgModesButSmoothSubtract.m_choices);
    // Just the two shared rows, as the class adds no values of its own.
    static constexpr Row kRows[] = {kCsgRows[0], kCsgRows[1]};
};

} // namespace Tessarine::Fwd
