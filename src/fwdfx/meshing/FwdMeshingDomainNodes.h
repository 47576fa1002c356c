#pragma once
// The meshing node types that work on the space of a procedural meshing
// tree or cut it into cells: "Repeat", "Mirror" and "Clone" (the cloning
// group), "Spherical Inversion" and "Voronoi Node", declared by their
// catalogue rows and rows (MeshingTypeOf). Each carries a transform and a
// CSG mode and blend weight of its own.

#include "fwd/meshing/MeshingDomainNodes.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The domain types' own CSG mode (the full list, or without the smooth
// subtraction) and blend weight.
template <class Runtime>
inline constexpr auto kMeshingDomainCsgRows = MeshingCsgPairRows<Runtime>("Attributes", kMeshingCsgModes);
template <class Runtime, class Owner = FXBase::NoOwner>
inline constexpr auto kMeshingDomainCsgRowsButSmoothSubtract =
        MeshingCsgPairRows<Runtime, Owner>("Attributes", kMeshingCsgModesButSmoothSubtract.m_choices);

class FwdMeshingRepeatNode : public MeshingTypeOf<FwdMeshingRepeatNode, FwdBaseNode, Fwd::MeshingRepeatNode> {
public:
    using N = Fwd::MeshingRepeatNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "99856006-ACCB-45fa-8732-94A832FC44D5";
    static constexpr const char* kTypeName = "Meshing Repeat";
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            kMeshingDomainCsgRows<N>[0],
            kMeshingDomainCsgRows<N>[1],
            Row{"Attributes", "Repeat Mode", "0"}.Copies(&N::m_repeatMode).NumberedChoices(kMeshingAxes),
            Row{"Attributes", "Repeat Positive Direction Only", "0"}.Copies(&N::m_positiveOnly).Widget(kCheckBox),
            Row{"Attributes", "Limit Repeat Count", "0"}.Copies(&N::m_limitCount).Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_spacingX),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_spacingY),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_spacingZ),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_countX).Default("5"),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_countY).Default("5"),
            Row::Of("Attributes", Fwd::kMeshingRepeatNodeParameters, &N::m_countZ).Default("5"),
    };
};

class FwdMeshingMirrorNode : public MeshingTypeOf<FwdMeshingMirrorNode, FwdBaseNode, Fwd::MeshingMirrorNode> {
public:
    using N = Fwd::MeshingMirrorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "5FE11368-A204-4305-8F61-8D90C7B8398A";
    static constexpr const char* kTypeName = "Meshing Mirror";
    static constexpr Row kRows[] = {
            kMeshingDomainCsgRows<N>[0],
            kMeshingDomainCsgRows<N>[1],
            Row{"Attributes", "Mirror Mode", "0"}.Copies(&N::m_mirrorMode).NumberedChoices(kMeshingAxesAndOctants),
            Row::Of("Attributes", Fwd::kMeshingMirrorNodeParameters, &N::m_offsetX).Default("1"),
            Row::Of("Attributes", Fwd::kMeshingMirrorNodeParameters, &N::m_offsetY).Default("1"),
            Row::Of("Attributes", Fwd::kMeshingMirrorNodeParameters, &N::m_offsetZ).Default("1"),
    };
};

class FwdMeshingClonerNode : public MeshingTypeOf<FwdMeshingClonerNode, FwdBaseNode, Fwd::MeshingClonerNode> {
public:
    using N = Fwd::MeshingClonerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "3D2E91C5-1280-4c0e-B094-5C5F34A46329";
    static constexpr const char* kTypeName = "Meshing Cloner";
    static constexpr Row kRows[] = {
            kMeshingDomainCsgRows<N>[0],
            kMeshingDomainCsgRows<N>[1],
            Row::Of("Attributes", Fwd::kMeshingClonerNodeParameters, &N::m_numRepeats).Named("Clone Count"),
    };
};

class FwdMeshingSphericalInversionNode
    : public MeshingTypeOf<FwdMeshingSphericalInversionNode, FwdBaseNode, Fwd::MeshingSphericalInversionNode> {
public:
    using N = Fwd::MeshingSphericalInversionNode;
    static constexpr const char* kClassId = "83F6B4EA-716D-4536-AB26-4201048F4C7E";
    static constexpr const char* kTypeName = "Meshing Spherical Inversion";
    static constexpr FXBase::PropertyRow<N> kRows[] = {
            kMeshingDomainCsgRowsButSmoothSubtract<N>[0],
            kMeshingDomainCsgRowsButSmoothSubtract<N>[1],
    };
};

struct MeshingVoronoiIndex {
    int32_t m_particleIndex = 0;
};

class FwdMeshingVoronoiNode
    : public MeshingTypeOf<FwdMeshingVoronoiNode, FwdBaseNode, Fwd::MeshingVoronoiNode, MeshingVoronoiIndex> {
public:
    using N = Fwd::MeshingVoronoiNode;
    using Row = FXBase::PropertyRow<N, MeshingVoronoiIndex>;
    static constexpr const char* kClassId = "77B67D84-4BC6-4bed-B2EF-DE001C8CCA5A";
    static constexpr const char* kTypeName = "Meshing Voronoi";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Particle Index", "0"}.Keeps(&MeshingVoronoiIndex::m_particleIndex),
            kMeshingDomainCsgRowsButSmoothSubtract<N, MeshingVoronoiIndex>[0],
            kMeshingDomainCsgRowsButSmoothSubtract<N, MeshingVoronoiIndex>[1],
    };

    // The base's update, then "Particle Index" into the run-time node, so a
    // keyframed index takes effect frame by frame.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
