#include "fwdfx/raytrace/FwdVoxelConeRaytraceNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kVoxelConeAttributes = "Attributes";
const char* const kVoxelConeSource = "FwdFX\\FwdVoxelConeRaytraceNode";

// The animatable values, in the order of m_values, with their defaults.
struct VoxelConeValue {
    const char* name;
    const char* defaultText;
};
const VoxelConeValue kVoxelConeValues[9] = {
    {"Brightness", "1"},         {"Point Brightness", "1"}, {"Diffuse Brightness", "1"},
    {"Reflection Brightness", "1"}, {"Envmap Brightness", "1"}, {"Cone Radius", "0.4"},
    {"Max Ray Distance", "1"},   {"Ray Start Offset", "4"}, {"Distance Intensity Boost", "0.1"},
};

const std::vector<PropertyAnswer>& VoxelConeAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Ambient Occlusion"}, {1, "Ambient Occlusion * Colour"}, {2, "Diffuse Bounce"}, {3, "Diffuse And Reflection"},
          {4, "Reflection"}},
         {}},
        {"View Voxels", R::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdVoxelConeRaytraceNode::FwdVoxelConeRaytraceNode() : FwdBaseModifier("Voxel Cone Raytracer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kVoxelConeAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kVoxelConeAttributes, "Mode", "1", &m_mode);
    for (int i = 0; i < 9; ++i)
        AddFloatProperty(kVoxelConeAttributes, kVoxelConeValues[i].name, kVoxelConeValues[i].defaultText, &m_values[i]);
    AddIntProperty(kVoxelConeAttributes, "View Voxels", "0", &m_viewVoxels);
    AddIntProperty(kVoxelConeAttributes, "Show Mip Level", "0", &m_showMipLevel);
    AddIntProperty(kVoxelConeAttributes, "Show Axis", "0", &m_showAxis);
    AddIntProperty(kVoxelConeAttributes, "Grid Resolution", "256", &m_gridResolution);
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
        int index;
        float lo, hi;
    } ranges[] = {{5, 0.05f, 1.0f}, {6, 0.01f, 10.0f}, {7, 0.01f, 100.0f}};
    for (const auto& range : ranges)
        if (!(m_values[range.index] >= range.lo && m_values[range.index] <= range.hi))
            TESS_LOG(Core::LogLevel::Warning, kVoxelConeSource, "range")
                    << "\"" << GetName() << "\": " << kVoxelConeValues[range.index].name << " " << m_values[range.index]
                    << " is outside " << range.lo << ".." << range.hi << "; the tracer holds it there";
    // Outside 8..256 the grid takes its default.
    m_gridResolution = RecordListedSize(*this, "Grid Resolution", m_gridResolution,
                                        m_gridResolution < 8 || m_gridResolution > 256 ? 256 : m_gridResolution,
                                        "within 8..256");
    node.m_gridResolution = uint32_t(m_gridResolution);
    node.m_mode = m_mode;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_viewVoxels = m_viewVoxels;
    node.m_showMipLevel = m_showMipLevel;
    node.m_showAxis = m_showAxis;
    Scenegraph::Envelope* envelopes[9] = {&node.m_brightness,          &node.m_pointBrightness, &node.m_diffuseBrightness,
                                          &node.m_reflectionBrightness, &node.m_envmapBrightness, &node.m_coneRadius,
                                          &node.m_maxRayDistance,      &node.m_rayStartOffset,  &node.m_distanceIntensityBoost};
    for (int i = 0; i < 9; ++i) BindEnvelope(kVoxelConeAttributes, kVoxelConeValues[i].name, 0, envelopes[i]);
}

bool FwdVoxelConeRaytraceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoxelConeAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
