#include "fwdfx/raytrace/FwdLightmapBakerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kBakerGroup = "Attributes";
constexpr FXBase::PropertyChoice kSamplingModes[] = {{0, "Viewport Pixels"}, {1, "Triangle Facets"}, {2, "Vertex Colours"}};
constexpr FXBase::PropertyChoice kLightingModes[] = {{0, "Bidirectional Path Trace"}, {1, "Ambient Occlusion Only"}};
using BakerRow = FXBase::PropertyRow<Fwd::LightmapBaker, FwdLightmapBakerNode>;

} // namespace

FwdLightmapBakerNode::FwdLightmapBakerNode() : FwdBaseModifier("Lightmap Baker")
{
    BindSceneNode(&m_node);
    SetName("Lightmap Baker");
    SetColour(0x808080);
    using N = Fwd::LightmapBaker;
    using T = FwdLightmapBakerNode;
    static const BakerRow kRows[] = {
            BakerRow{kBakerGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            BakerRow{kBakerGroup, "Octree Shader", "0"}.Keeps(&T::m_octreeShader).Accepts(kShaderResourceTypes),
            BakerRow::Of(kBakerGroup, Fwd::kLightmapBakerParameters, &N::m_temporalWeighting).Default("0.9"),
            BakerRow::Of(kBakerGroup, Fwd::kLightmapBakerParameters, &N::m_directBlend),
            BakerRow{kBakerGroup, "Mode", "0"}.Copies(&N::m_samplingMode).NumberedChoices(kSamplingModes),
            BakerRow{kBakerGroup, "Downsample Amount", "0"}.Copies(&N::m_downsampleShift),
            BakerRow{kBakerGroup, "Lighting Mode", "0"}.Copies(&N::m_lightingMode).NumberedChoices(kLightingModes),
            BakerRow{kBakerGroup, "Num Ambient Occlusion Rays Per Pixel", "8"}.Copies(&N::m_ambientOcclusionRays),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdLightmapBakerNode::~FwdLightmapBakerNode()
{
    BindSceneNode(nullptr);
}

void FwdLightmapBakerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightmapBaker& node = FXBase::ApplyTargetOf<Fwd::LightmapBaker>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetOctreeShader(ShaderResource::GetShaderOf(m_octreeShader));
}

void FwdLightmapBakerNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
