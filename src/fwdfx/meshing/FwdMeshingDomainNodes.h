#pragma once
// The meshing node types that work on the space of a procedural meshing
// tree or cut it into cells: "Repeat", "Mirror" and "Clone" (the cloning
// group) and "Spherical Inversion", declared beside their run-time
// classes, and "Voronoi Node". Each carries a transform and a CSG mode and
// blend weight of its own.

#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The domain types' own CSG mode (the full list, or without the smooth
// subtraction) and blend weight.
template <class Runtime, class Owner = FXBase::NoOwner>
inline constexpr auto kMeshingDomainCsgRowsButSmoothSubtract =
        MeshingCsgPairRows<Runtime, Owner>("Attributes", kMeshingCsgModesButSmoothSubtract.m_choices);

using FwdMeshingRepeatNode = DeclaredNodeType<Fwd::MeshingRepeatNodeType, MeshingNodeTypeOf>;
using FwdMeshingMirrorNode = DeclaredNodeType<Fwd::MeshingMirrorNodeType, MeshingNodeTypeOf>;
using FwdMeshingClonerNode = DeclaredNodeType<Fwd::MeshingClonerNodeType, MeshingNodeTypeOf>;
using FwdMeshingSphericalInversionNode = DeclaredNodeType<Fwd::MeshingSphericalInversionNodeType, MeshingNodeTypeOf>;

struct MeshingVoronoiIndex {
    int32_t m_particleIndex = 0;
};

// A document-side class for values it keeps itself, an update step of its own.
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
