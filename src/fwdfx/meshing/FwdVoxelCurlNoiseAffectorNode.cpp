#include "fwdfx/meshing/FwdVoxelCurlNoiseAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Affector = Fwd::VoxelCurlNoiseAffectorNode;
constexpr const char* kCurlGroup = "Attributes";

} // namespace

FwdVoxelCurlNoiseAffectorNode::FwdVoxelCurlNoiseAffectorNode() : FwdBaseNode("Voxel Curl Noise Affector")
{
    BindSceneNode(&m_node);
    using T = FwdVoxelCurlNoiseAffectorNode;
    using Row = FXBase::PropertyRow<Affector, T>;
    static const Row kRows[] = {
            Row{kCurlGroup, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kCurlGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &Affector::m_simulationSpeed)
                    .Named("Fluid Simulation Speed"),
            Row::Of(kCurlGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &Affector::m_amount),
            Row::Of(kCurlGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &Affector::m_noiseSize),
            Row::Of(kCurlGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &Affector::m_radius).Default("1000.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdVoxelCurlNoiseAffectorNode::~FwdVoxelCurlNoiseAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Affector& node = FXBase::ApplyTargetOf<Affector>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

void FwdVoxelCurlNoiseAffectorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
