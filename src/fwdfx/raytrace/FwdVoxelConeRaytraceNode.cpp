#include "fwdfx/raytrace/FwdVoxelConeRaytraceNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoxelConeAttributes = "Attributes";
constexpr const char* kVoxelConeSource = "FwdFX\\FwdVoxelConeRaytraceNode";
constexpr const char* kConeRadius = "Cone Radius";
constexpr const char* kMaxRayDistance = "Max Ray Distance";
constexpr const char* kRayStartOffset = "Ray Start Offset";
constexpr const char* kGridResolution = "Grid Resolution";
constexpr FXBase::PropertyChoice kConeModes[] = {{0, "Ambient Occlusion"},
                                                 {1, "Ambient Occlusion * Colour"},
                                                 {2, "Diffuse Bounce"},
                                                 {3, "Diffuse And Reflection"},
                                                 {4, "Reflection"}};
using VoxelConeRow = FXBase::PropertyRow<Fwd::VoxelConeRaytraceNode, FwdVoxelConeRaytraceNode>;

} // namespace

FwdVoxelConeRaytraceNode::FwdVoxelConeRaytraceNode() : FwdBaseModifier("Voxel Cone Raytracer")
{
    BindSceneNode(&m_node);
    using N = Fwd::VoxelConeRaytraceNode;
    using T = FwdVoxelConeRaytraceNode;
    constexpr const char* g = kVoxelConeAttributes;
    static const VoxelConeRow kRows[] = {
            VoxelConeRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            VoxelConeRow{g, "Mode", "1"}.Keeps(&T::m_mode).NumberedChoices(kConeModes),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_brightness),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_pointBrightness),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_diffuseBrightness),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_reflectionBrightness),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_envmapBrightness),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_coneRadius)
                    .Default("0.4")
                    .Keeps(&T::m_coneRadius),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_maxRayDistance)
                    .Keeps(&T::m_maxRayDistance),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_rayStartOffset)
                    .Default("4")
                    .Keeps(&T::m_rayStartOffset),
            VoxelConeRow::Of(g, Fwd::kVoxelConeRaytraceNodeParameters, &N::m_distanceIntensityBoost).Default("0.1"),
            VoxelConeRow{g, "View Voxels", "0"}
                    .Copies(&N::m_viewVoxels)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            VoxelConeRow{g, "Show Mip Level", "0"}.Copies(&N::m_showMipLevel),
            VoxelConeRow{g, "Show Axis", "0"}.Copies(&N::m_showAxis),
            VoxelConeRow{g, kGridResolution, "256"}.Keeps(&T::m_gridResolution),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdVoxelConeRaytraceNode::~FwdVoxelConeRaytraceNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelConeRaytraceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::VoxelConeRaytraceNode& node = FXBase::ApplyTargetOf<Fwd::VoxelConeRaytraceNode>(target, m_node);
    // A mode the node does not know traces as the document's default.
    if (m_mode < Fwd::VoxelConeRaytraceNode::kAmbientOcclusion || m_mode > Fwd::VoxelConeRaytraceNode::kReflection) {
        TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "mode")
                << "\"" << GetName() << "\": mode " << m_mode << " is unknown; tracing ambient occlusion * colour";
        m_mode = Fwd::VoxelConeRaytraceNode::kAmbientOcclusionColour;
    }
    // The tracer holds the cone values to ranges it can march with.
    const struct {
        const char* name;
        float value, lo, hi;
    } ranges[] = {{kConeRadius, m_coneRadius, 0.05f, 1.0f},
                  {kMaxRayDistance, m_maxRayDistance, 0.01f, 10.0f},
                  {kRayStartOffset, m_rayStartOffset, 0.01f, 100.0f}};
    for (const auto& range : ranges)
        if (!(range.value >= range.lo && range.value <= range.hi))
            TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "range")
                    << "\"" << GetName() << "\": " << range.name << " " << range.value << " is outside " << range.lo
                    << ".." << range.hi << "; the tracer holds it there";
    // Outside 8..256 the grid takes its default.
    m_gridResolution = RecordListedSize(*this, kGridResolution, m_gridResolution,
                                        m_gridResolution < 8 || m_gridResolution > 256 ? 256 : m_gridResolution,
                                        "within 8..256");
    node.m_gridResolution = uint32_t(m_gridResolution);
    node.m_mode = m_mode;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
