#include "fwdfx/generators/FwdNoiseGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

const char* const FwdNoiseGeneratorNode::kClassId = "7350573A-5B66-4580-94E0-6F463CCCFAC5";

namespace {

const char* const kAttack = "Attack";
const char* const kDecay = "Decay";
constexpr FXBase::PropertyChoice kNoiseModes[] = {{0, "Points"}, {1, "Lines"}, {2, "Time Filtered Points"}};
using NoiseRow = FXBase::PropertyRow<Fwd::NoiseGeneratorNode, FwdNoiseGeneratorNode>;

} // namespace

FwdNoiseGeneratorNode::FwdNoiseGeneratorNode() : FwdBaseGeneratorNode("Noise")
{
    using N = Fwd::NoiseGeneratorNode;
    using T = FwdNoiseGeneratorNode;
    static const NoiseRow kRows[] = {
            NoiseRow{"Attributes", "Intensity", "1"}.Drives(&N::m_intensity),
            NoiseRow{"Attributes", "Amount", "0.2"}.Drives(&N::m_amount),
            NoiseRow{"Attributes", "Scale", "1"}.Drives(&N::m_noiseScale),
            NoiseRow{"Attributes", "Animation Rate", "1000"}.Drives(&N::m_animationRate),
            NoiseRow{"Attributes", kAttack, "0.1"}.Drives(&N::m_attack),
            NoiseRow{"Attributes", kDecay, "0.8"}.Drives(&N::m_decay),
            NoiseRow{"Attributes", "RGB Noise", "0"}
                    .Keeps(&T::m_rgbNoise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            NoiseRow{"Attributes", "Mode", "0"}.Keeps(&T::m_mode).NumberedChoices(kNoiseModes),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
    BindSceneNode(&m_node);
    SetName("Noise");
    m_node.SetName("Noise");
}

FwdNoiseGeneratorNode::~FwdNoiseGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdNoiseGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator = dynamic_cast<Fwd::NoiseGeneratorNode*>(
        Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    m_rows->ApplyTo(*this, *generator);
    generator->m_rgbNoise = uint32_t(m_rgbNoise);
    generator->m_mode = m_mode;
}

bool FwdNoiseGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    // The fades only matter to the time-filtered points.
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property
        && (request.m_property->GetName() == kAttack || request.m_property->GetName() == kDecay)) {
        request.m_enabled = m_mode == 2;
        return true;
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
