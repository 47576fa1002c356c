#include "fwdfx/geometry/FwdBackgroundWave.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& WaveAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Background Texture", 0, {}, {kPostEffectImageResourceType}},
    };
    return table;
}

} // namespace

FwdBackgroundWave::FwdBackgroundWave() : FwdBaseNode("Background Wave")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Background Texture", "0", &m_backgroundTexture);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    SetName("Background Wave");
}

FwdBackgroundWave::~FwdBackgroundWave()
{
    BindSceneNode(nullptr);
}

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

bool FwdBackgroundWave::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, WaveAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
