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
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_spacingX),
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_spacingY),
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_spacingZ),
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_countX).Default("5"),
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_countY).Default("5"),
            Row::Of(kDomainGroup, Fwd::kMeshingRepeatNodeParameters, &N::m_countZ).Default("5"),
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
            Row::Of(kDomainGroup, Fwd::kMeshingMirrorNodeParameters, &N::m_offsetX).Default("1"),
            Row::Of(kDomainGroup, Fwd::kMeshingMirrorNodeParameters, &N::m_offsetY).Default("1"),
            Row::Of(kDomainGroup, Fwd::kMeshingMirrorNodeParameters, &N::m_offsetZ).Default("1"),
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
            Row::Of(kDomainGroup, Fwd::kMeshingClonerNodeParameters, &N::m_numRepeats).Named("Clone Count"),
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
