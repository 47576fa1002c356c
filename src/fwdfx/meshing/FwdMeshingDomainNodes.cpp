#include "fwdfx/meshing/FwdMeshingDomainNodes.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDomainGroup = "Attributes";
constexpr int32_t kDomainCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

} // namespace

template <class Runtime> void MeshingDomainNodeType<Runtime>::AddCsgProperties(bool smoothSubtract)
{
    static constexpr auto kAllModes = MeshingCsgPairRows<Runtime>(kDomainGroup, kMeshingCsgModes);
    static constexpr auto kNoSmoothSubtract =
            MeshingCsgPairRows<Runtime>(kDomainGroup, kMeshingCsgModesButSmoothSubtract.m_choices);
    const auto& rows = smoothSubtract ? kAllModes : kNoSmoothSubtract;
    FXBase::AddPropertyRows(*this, rows.data(), rows.size(), &this->m_node);
}

// --- "Repeat" -------------------------------------------------------------------

FwdMeshingRepeatNode::FwdMeshingRepeatNode()
{
    AddCsgProperties(true);
    using N = Fwd::MeshingRepeatNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row{kDomainGroup, "Repeat Mode", "0"}.Copies(&N::m_repeatMode).NumberedChoices(kMeshingAxes),
            Row{kDomainGroup, "Repeat Positive Direction Only", "0"}.Copies(&N::m_positiveOnly).Widget(kDomainCheckBox),
            Row{kDomainGroup, "Limit Repeat Count", "0"}.Copies(&N::m_limitCount).Widget(kDomainCheckBox),
            Row{kDomainGroup, "Repeat Spacing X", "1"}.Drives(&N::m_spacingX),
            Row{kDomainGroup, "Repeat Spacing Y", "1"}.Drives(&N::m_spacingY),
            Row{kDomainGroup, "Repeat Spacing Z", "1"}.Drives(&N::m_spacingZ),
            Row{kDomainGroup, "Repeat Count X", "5"}.Drives(&N::m_countX),
            Row{kDomainGroup, "Repeat Count Y", "5"}.Drives(&N::m_countY),
            Row{kDomainGroup, "Repeat Count Z", "5"}.Drives(&N::m_countZ),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

// --- "Mirror" -------------------------------------------------------------------

FwdMeshingMirrorNode::FwdMeshingMirrorNode()
{
    AddCsgProperties(true);
    using N = Fwd::MeshingMirrorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row{kDomainGroup, "Mirror Mode", "0"}.Copies(&N::m_mirrorMode).NumberedChoices(kMeshingAxesAndOctants),
            Row{kDomainGroup, "Mirror Offset X", "1"}.Drives(&N::m_offsetX),
            Row{kDomainGroup, "Mirror Offset Y", "1"}.Drives(&N::m_offsetY),
            Row{kDomainGroup, "Mirror Offset Z", "1"}.Drives(&N::m_offsetZ),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

// --- "Clone" --------------------------------------------------------------------

FwdMeshingClonerNode::FwdMeshingClonerNode()
{
    AddCsgProperties(true);
    using N = Fwd::MeshingClonerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr Row kRows[] = {
            Row{kDomainGroup, "Clone Count", "5"}.Drives(&N::m_numRepeats),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    NameAfterType();
}

// --- "Spherical Inversion" ------------------------------------------------------

FwdMeshingSphericalInversionNode::FwdMeshingSphericalInversionNode()
{
    AddCsgProperties(false);
    NameAfterType();
}

// --- "Voronoi Node" -------------------------------------------------------------

FwdMeshingVoronoiNode::FwdMeshingVoronoiNode()
{
    using T = FwdMeshingVoronoiNode;
    using Row = FXBase::PropertyRow<Fwd::MeshingVoronoiNode, T>;
    static const Row kRows[] = {
            Row{kDomainGroup, "Particle Index", "0"}.Keeps(&T::m_particleIndex),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    AddCsgProperties(false);
    NameAfterType();
}

void FwdMeshingVoronoiNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_particleIndex = m_particleIndex;
}

} // namespace Tessarine::FwdFX
