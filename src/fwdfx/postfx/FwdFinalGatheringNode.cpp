#include "fwdfx/postfx/FwdFinalGatheringNode.h"

#include "core/system/LogMessage.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Gathering = Fwd::FinalGatheringNode;

constexpr const char* kFinalGatheringAttributes = "Attributes";
constexpr const char* kGridSize = "Grid Size";
constexpr const char* kLightmapSize = "Lightmap Size";
constexpr const char* kGridShader = "Grid Shader";
constexpr const char* kGatheringSource = "Effects\\FwdFinalGatheringNode";

constexpr PropertyChoice kGridSizes[] = {{16, "16"}, {32, "32"}, {64, "64"}};
constexpr PropertyChoice kLightmapSizes[] = {{128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}};

} // namespace

FwdFinalGatheringNode::FwdFinalGatheringNode() : FwdBaseModifier("Final Gathering")
{
    BindSceneNode(&m_node);
    using T = FwdFinalGatheringNode;
    using Row = FXBase::PropertyRow<Gathering, T>;
    static const Row kRows[] = {
            Row{kFinalGatheringAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kFinalGatheringAttributes, kGridShader, "0"}
                    .Keeps(&T::m_gridShaderResource)
                    .Accepts(kShaderResourceTypes),
            Row{kFinalGatheringAttributes, "Num Bounces", "0"}.Keeps(&T::m_numBounces),
            Row{kFinalGatheringAttributes, kGridSize, "16"}.Keeps(&T::m_gridSize).NumberedChoices(kGridSizes),
            Row{kFinalGatheringAttributes, kLightmapSize, "256"}
                    .Keeps(&T::m_lightmapSize)
                    .NumberedChoices(kLightmapSizes),
            Row::Of(kFinalGatheringAttributes, Fwd::kFinalGatheringNodeParameters, &Gathering::m_sssScatterScale)
                    .Named("Single-Sheet Subsurface Scale")
                    .Default("0.7"),
            Row::Of(kFinalGatheringAttributes, Fwd::kFinalGatheringNodeParameters,
                    &Gathering::m_directIlluminationScale),
            Row::Of(kFinalGatheringAttributes, Fwd::kFinalGatheringNodeParameters,
                    &Gathering::m_indirectIlluminationScale),
            Row::Of(kFinalGatheringAttributes, Fwd::kFinalGatheringNodeParameters, &Gathering::m_directRayRandomBias),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Final Gathering");
}

FwdFinalGatheringNode::~FwdFinalGatheringNode() { BindSceneNode(nullptr); }

void FwdFinalGatheringNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Gathering& node = FXBase::ApplyTargetOf<Gathering>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_bounceCount = Gathering::ClampBounces(m_numBounces);
    node.m_gridResolution =
            RecordListedSize(*this, kGridSize, m_gridSize, Gathering::GatherResolution(m_gridSize), "16, 32 or 64");
    node.m_lightmapSize = ClampDocumentSize(*this, kLightmapSize, m_lightmapSize, Gathering::kMinCacheSize,
                                            Gathering::kMaxCacheSize);
    if (m_gridShaderResource && !m_gridShaderReported) {
        m_gridShaderReported = true;
        TESS_LOG(Core::LogLevel::Info, kGatheringSource, "")
                << "node \"" << GetName() << "\": \"" << kGridShader
                << "\" is not used: the node gathers through its own triangle octree, which takes no grid effect";
    }
}

} // namespace Tessarine::FwdFX
