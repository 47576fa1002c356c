#include "fwdfx/geometry/FwdBackgroundWave.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kBackgroundTypes[] = {kPostEffectImageResourceType, nullptr};
using WaveRow = FXBase::PropertyRow<Fwd::BackgroundWaveNode, FwdBackgroundWave>;

} // namespace

FwdBackgroundWave::FwdBackgroundWave() : FwdBaseNode("Background Wave")
{
    BindSceneNode(&m_node);
    using T = FwdBackgroundWave;
    static const WaveRow kRows[] = {
            WaveRow{GeometryNames::kAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            WaveRow{GeometryNames::kAttributes, "Background Texture", "0"}
                    .Keeps(&T::m_backgroundTexture)
                    .Accepts(kBackgroundTypes),
            WaveRow{GeometryNames::kAttributes, "Mode", "0"}.Keeps(&T::m_mode),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Background Wave");
}

FwdBackgroundWave::~FwdBackgroundWave() { BindSceneNode(nullptr); }

void FwdBackgroundWave::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_mode = m_mode;
}

void FwdBackgroundWave::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BackgroundWaveNode& node = FXBase::ApplyTargetOf<Fwd::BackgroundWaveNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_backgroundTexture = PostEffectImageTexture(m_backgroundTexture);
    node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX
