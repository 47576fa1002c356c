#include "fwdfx/particles/FwdRealflowParticleNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ParticleDataResources.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
using RealflowRow = FXBase::PropertyRow<Fwd::RealflowParticleNode, FwdRealflowParticleNode>;

} // namespace

const char* const FwdRealflowParticleNode::kClassId = "72E6B3A3-882D-42eb-BD6E-92672B172272";

FwdRealflowParticleNode::FwdRealflowParticleNode() : FwdBaseNode("Realflow Particle Animation")
{
    BindSceneNode(&m_node);
    using N = Fwd::RealflowParticleNode;
    using T = FwdRealflowParticleNode;
    using Row = RealflowRow;
    constexpr int32_t kColour = FXBase::PropertyRequest::WIDGET_COLOUR;
    static const char* const kAnimationTypes[] = {FwdRealflowResource::kTypeId, nullptr};
    static const Row kRows[] = {
            Row{"Attributes", "Realflow Animation", "0"}.Keeps(&T::m_animation).Accepts(kAnimationTypes),
            Row{"Attributes", "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Texture", "0"}.Keeps(&T::m_texture).Accepts(kImageTypes),
            Row{"Attributes", "Speed", "1"}.Drives(&N::m_speed),
            Row{"Attributes", "Particle Size", "1"}.Drives(&N::m_particleSize),
            Row{"Attributes", "Particle Alpha", "1"}.Drives(&N::m_particleAlpha),
            Row{"Attributes", "Scale Factor", "1"}.Drives(&N::m_scaleFactor),
            Row{"Attributes", "Animation Start Time", "0"}.Drives(&N::m_animStartTime),
            Row{"Attributes", "Animation End Time", "10"}.Drives(&N::m_animEndTime),
            Row{"Attributes", "Particle Use Fraction", "10"}.Copies(&N::m_particleStep),
            Row{"Attributes", "Colour Start", "1,1,1,1"}.Keeps(&T::m_colourStart).Widget(kColour),
            Row{"Attributes", "Colour Mid", "1,1,1,1"}.Keeps(&T::m_colourMid).Widget(kColour),
            Row{"Attributes", "Colour End", "1,1,1,1"}.Keeps(&T::m_colourEnd).Widget(kColour),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRealflowParticleNode::~FwdRealflowParticleNode() { BindSceneNode(nullptr); }

void FwdRealflowParticleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::RealflowParticleNode& node = FXBase::ApplyTargetOf<Fwd::RealflowParticleNode>(target, m_node);
    node.m_activeShader = ShaderResource::GetShaderOf(m_shader);
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_animation);
    node.m_data = animation ? animation->GetData() : nullptr;
    const auto* image = dynamic_cast<const Image*>(m_texture);
    node.m_activeTexture = image ? image->GetDeviceTexture() : nullptr;
    const float* colours[3] = {m_colourStart, m_colourMid, m_colourEnd};
    for (int c = 0; c < 3; ++c) std::copy(colours[c], colours[c] + 4, node.m_particleColours[c]);
}

} // namespace Tessarine::FwdFX
