#include "fwdfx/meshing/FwdMeshingDomainNodes.h"

#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kDomainGroup = "Attributes";

const std::vector<PropertyAnswer>& DomainCsgAnswers(bool smoothSubtract)
{
    static const std::vector<PropertyAnswer> full = {
        {"CSG Mode", Request::WIDGET_DROPDOWN, MeshingCsgModeChoices(), {}}};
    static const std::vector<PropertyAnswer> reduced = {
        {"CSG Mode", Request::WIDGET_DROPDOWN, MeshingCsgModeChoices({Fwd::kCsgSmoothSubtract}), {}}};
    return smoothSubtract ? full : reduced;
}

const std::vector<PropertyAnswer> kNoDomainAnswers;

} // namespace

template <class Runtime> void MeshingDomainNodeType<Runtime>::AddCsgProperties()
{
    this->AddIntProperty(kDomainGroup, "CSG Mode", "1", &m_csgMode);
    this->AddFloatProperty(kDomainGroup, "CSG Blend Weight", "1", &m_csgBlendWeight);
}

template <class Runtime> void MeshingDomainNodeType<Runtime>::ApplyCsg(Runtime& node)
{
    this->BindEnvelope(kDomainGroup, "CSG Blend Weight", 0, &node.m_csgBlendWeight);
    node.m_csgMode = m_csgMode;
}

template <class Runtime>
bool MeshingDomainNodeType<Runtime>::DescribeWith(FXBase::PropertyRequest& request,
                                                  const std::vector<PropertyAnswer>& own)
{
    return AnswerFromTable(request, DomainCsgAnswers(m_smoothSubtract)) || AnswerFromTable(request, own) ||
           FwdBaseNode::DescribeProperty(request);
}

// --- "Repeat" -------------------------------------------------------------------

FwdMeshingRepeatNode::FwdMeshingRepeatNode() : MeshingDomainNodeType(true)
{
    AddCsgProperties();
    AddIntProperty(kDomainGroup, "Repeat Mode", "0", &m_repeatMode);
    AddIntProperty(kDomainGroup, "Repeat Positive Direction Only", "0", &m_positiveOnly);
    AddIntProperty(kDomainGroup, "Limit Repeat Count", "0", &m_limitCount);
    AddFloatProperty(kDomainGroup, "Repeat Spacing X", "1", &m_spacing[0]);
    AddFloatProperty(kDomainGroup, "Repeat Spacing Y", "1", &m_spacing[1]);
    AddFloatProperty(kDomainGroup, "Repeat Spacing Z", "1", &m_spacing[2]);
    AddFloatProperty(kDomainGroup, "Repeat Count X", "5", &m_count[0]);
    AddFloatProperty(kDomainGroup, "Repeat Count Y", "5", &m_count[1]);
    AddFloatProperty(kDomainGroup, "Repeat Count Z", "5", &m_count[2]);
    NameAfterType();
}

void FwdMeshingRepeatNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingRepeatNode& node = ApplyTarget(target);
    ApplyCsg(node);
    BindEnvelope(kDomainGroup, "Repeat Spacing X", 0, &node.m_spacingX);
    BindEnvelope(kDomainGroup, "Repeat Spacing Y", 0, &node.m_spacingY);
    BindEnvelope(kDomainGroup, "Repeat Spacing Z", 0, &node.m_spacingZ);
    BindEnvelope(kDomainGroup, "Repeat Count X", 0, &node.m_countX);
    BindEnvelope(kDomainGroup, "Repeat Count Y", 0, &node.m_countY);
    BindEnvelope(kDomainGroup, "Repeat Count Z", 0, &node.m_countZ);
    node.m_repeatMode = m_repeatMode;
    node.m_positiveOnly = m_positiveOnly;
    node.m_limitCount = m_limitCount;
}

bool FwdMeshingRepeatNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Repeat Mode", Request::WIDGET_DROPDOWN, MeshingAxisChoices(false), {}},
        {"Repeat Positive Direction Only", Request::WIDGET_CHECKBOX, {}, {}},
        {"Limit Repeat Count", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return DescribeWith(request, answers);
}

// --- "Mirror" -------------------------------------------------------------------

FwdMeshingMirrorNode::FwdMeshingMirrorNode() : MeshingDomainNodeType(true)
{
    AddCsgProperties();
    AddIntProperty(kDomainGroup, "Mirror Mode", "0", &m_mirrorMode);
    AddFloatProperty(kDomainGroup, "Mirror Offset X", "1", &m_offset[0]);
    AddFloatProperty(kDomainGroup, "Mirror Offset Y", "1", &m_offset[1]);
    AddFloatProperty(kDomainGroup, "Mirror Offset Z", "1", &m_offset[2]);
    NameAfterType();
}

void FwdMeshingMirrorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingMirrorNode& node = ApplyTarget(target);
    ApplyCsg(node);
    BindEnvelope(kDomainGroup, "Mirror Offset X", 0, &node.m_offsetX);
    BindEnvelope(kDomainGroup, "Mirror Offset Y", 0, &node.m_offsetY);
    BindEnvelope(kDomainGroup, "Mirror Offset Z", 0, &node.m_offsetZ);
    node.m_mirrorMode = m_mirrorMode;
}

bool FwdMeshingMirrorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mirror Mode", Request::WIDGET_DROPDOWN, MeshingAxisChoices(true), {}},
    };
    return DescribeWith(request, answers);
}

// --- "Clone" --------------------------------------------------------------------

FwdMeshingClonerNode::FwdMeshingClonerNode() : MeshingDomainNodeType(true)
{
    AddCsgProperties();
    AddFloatProperty(kDomainGroup, "Clone Count", "5", &m_cloneCount);
    NameAfterType();
}

void FwdMeshingClonerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingClonerNode& node = ApplyTarget(target);
    ApplyCsg(node);
    BindEnvelope(kDomainGroup, "Clone Count", 0, &node.m_numRepeats);
}

bool FwdMeshingClonerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, kNoDomainAnswers);
}

// --- "Spherical Inversion" ------------------------------------------------------

FwdMeshingSphericalInversionNode::FwdMeshingSphericalInversionNode() : MeshingDomainNodeType(false)
{
    AddCsgProperties();
    NameAfterType();
}

void FwdMeshingSphericalInversionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ApplyCsg(ApplyTarget(target));
}

bool FwdMeshingSphericalInversionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, kNoDomainAnswers);
}

// --- "Voronoi Node" -------------------------------------------------------------

FwdMeshingVoronoiNode::FwdMeshingVoronoiNode() : MeshingDomainNodeType(false)
{
    AddIntProperty(kDomainGroup, "Particle Index", "0", &m_particleIndex);
    AddCsgProperties();
    NameAfterType();
}

void FwdMeshingVoronoiNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    ApplyCsg(ApplyTarget(target));
}

bool FwdMeshingVoronoiNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, kNoDomainAnswers);
}

void FwdMeshingVoronoiNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_particleIndex = m_particleIndex;
}

} // namespace Tessarine::FwdFX
