#include "fwdfx/raytrace/FwdVoxelGlobalIlluminationNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoxelGIGroup = "Attributes";
constexpr const char* kResolution = "Resolution";
constexpr FXBase::PropertyChoice kResolutions[] = {{128, "128"}, {256, "256"}};
using VoxelGIRow = FXBase::PropertyRow<Fwd::VoxelGlobalIlluminationNode, FwdVoxelGlobalIlluminationNode>;

} // namespace

FwdVoxelGlobalIlluminationNode::FwdVoxelGlobalIlluminationNode() : FwdBaseModifier("Voxel Global Illumination")
{
    BindSceneNode(&m_node);
    using N = Fwd::VoxelGlobalIlluminationNode;
    using T = FwdVoxelGlobalIlluminationNode;
    constexpr const char* g = kVoxelGIGroup;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const VoxelGIRow kRows[] = {
            VoxelGIRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            VoxelGIRow{g, kResolution, "128"}.Keeps(&T::m_resolution).NumberedChoices(kResolutions),
            VoxelGIRow{g, "Iterative", "0"}.Copies(&N::m_iterative).Widget(kCheckBox),
            VoxelGIRow{g, "Stagger Updates Over Multiple Frames", "0"}.Copies(&N::m_stagger).Widget(kCheckBox),
            VoxelGIRow{g, "Ambient Occlusion Only", "0"}.Copies(&N::m_ambientOcclusionOnly).Widget(kCheckBox),
            VoxelGIRow::Of(g, Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_directIlluminationScale),
            VoxelGIRow::Of(g, Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_indirectIlluminationScale),
            VoxelGIRow::Of(g, Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_previousFrameBlend),
            VoxelGIRow::Of(g, Fwd::kVoxelGlobalIlluminationNodeParameters, &N::m_emissiveSurfaceIntensityScale),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    RecordListedSize(*this, kResolution, m_resolution,
                     int32_t(Fwd::VoxelGlobalIlluminationNode::UsableResolution(requested)), "a supported resolution");
    node.m_requestedResolution = requested;
}

void FwdVoxelGlobalIlluminationNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
