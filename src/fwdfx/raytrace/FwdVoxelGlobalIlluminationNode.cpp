#include "fwdfx/raytrace/FwdVoxelGlobalIlluminationNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kVoxelGIGroup = "Attributes";

const std::vector<PropertyAnswer>& VoxelGIAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Resolution", R::WIDGET_DROPDOWN, {{128, "128"}, {256, "256"}}, {}},
        {"Iterative", R::WIDGET_CHECKBOX, {}, {}},
        {"Stagger Updates Over Multiple Frames", R::WIDGET_CHECKBOX, {}, {}},
        {"Ambient Occlusion Only", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdVoxelGlobalIlluminationNode::FwdVoxelGlobalIlluminationNode() : FwdBaseModifier("Voxel Global Illumination")
{
    BindSceneNode(&m_node);
    const char* g = kVoxelGIGroup;
    AddResourceProperty(g, "Shader", "0", &m_shader);
    AddIntProperty(g, "Resolution", "128", &m_resolution);
    AddIntProperty(g, "Iterative", "0", &m_iterative);
    AddIntProperty(g, "Stagger Updates Over Multiple Frames", "0", &m_stagger);
    AddIntProperty(g, "Ambient Occlusion Only", "0", &m_ambientOcclusionOnly);
    AddFloatProperty(g, "Direct Illumination Scale", "1", &m_directScale);
    AddFloatProperty(g, "Indirect Illumination Scale", "1", &m_indirectScale);
    AddFloatProperty(g, "Previous Frame Blend", "0", &m_previousFrameBlend);
    AddFloatProperty(g, "Emissive Surface Intensity Scale", "1", &m_emissiveScale);
}

FwdVoxelGlobalIlluminationNode::~FwdVoxelGlobalIlluminationNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelGlobalIlluminationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::VoxelGlobalIlluminationNode& node = FXBase::ApplyTargetOf<Fwd::VoxelGlobalIlluminationNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    const uint32_t requested = m_resolution > 0 ? uint32_t(m_resolution) : 0;
    RecordListedSize(*this, "Resolution", m_resolution,
                     int32_t(Fwd::VoxelGlobalIlluminationNode::UsableResolution(requested)), "a supported resolution");
    node.m_requestedResolution = requested;
    node.m_iterative = m_iterative != 0;
    node.m_stagger = m_stagger != 0;
    node.m_ambientOcclusionOnly = m_ambientOcclusionOnly != 0;
    const struct {
        const char* m_property;
        Scenegraph::Envelope* m_envelope;
    } bindings[] = {
        {"Direct Illumination Scale", &node.m_directIlluminationScale},
        {"Indirect Illumination Scale", &node.m_indirectIlluminationScale},
        {"Previous Frame Blend", &node.m_previousFrameBlend},
        {"Emissive Surface Intensity Scale", &node.m_emissiveSurfaceIntensityScale},
    };
    for (const auto& b : bindings) BindEnvelope(kVoxelGIGroup, b.m_property, 0, b.m_envelope);
}

bool FwdVoxelGlobalIlluminationNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoxelGIAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdVoxelGlobalIlluminationNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
