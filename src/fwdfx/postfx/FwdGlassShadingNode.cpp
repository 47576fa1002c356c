#include "fwdfx/postfx/FwdGlassShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Glass = Fwd::GlassShadingNode;

constexpr const char* kGlassAttributes = "Attributes";
constexpr const char* kGlassImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};

} // namespace

FwdGlassShadingNode::FwdGlassShadingNode() : FwdBaseModifier("Glass Shading")
{
    BindSceneNode(&m_node);
    using T = FwdGlassShadingNode;
    using Row = FXBase::PropertyRow<Glass, T>;
    static const Row kRows[] = {
            Row{kGlassAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kGlassAttributes, "Octree Shader", "0"}.Keeps(&T::m_octreeShaderResource).Accepts(kShaderResourceTypes),
            Row{kGlassAttributes, "Deep Pixel Shader", "0"}.Kind(FXBase::kRowResource).Accepts(kShaderResourceTypes),
            Row{kGlassAttributes, "Envmap Image", "0"}.Keeps(&T::m_envmapImage).Accepts(kGlassImageTypes),
            Row::Of(kGlassAttributes, Fwd::kGlassShadingNodeParameters, &Glass::m_envmapBrightness).Default("1.0"),
            Row::Of(kGlassAttributes, Fwd::kGlassShadingNodeParameters, &Glass::m_refractionIndex).Default("1.2"),
            Row::Of(kGlassAttributes, Fwd::kGlassShadingNodeParameters, &Glass::m_chromaticAberation).Default("0.1"),
            Row{kGlassAttributes, "Dynamic Scene", "1"}.Copies(&Glass::m_dynamicScene).NumberedChoices(kNoYesChoices),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Glass Shading");
}

FwdGlassShadingNode::~FwdGlassShadingNode() { BindSceneNode(nullptr); }

void FwdGlassShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Glass& node = FXBase::ApplyTargetOf<Glass>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShaderResource));
    const auto* image = dynamic_cast<const Image*>(m_envmapImage);
    node.m_environmentTexture = image ? image->GetDeviceTexture() : nullptr;
}

} // namespace Tessarine::FwdFX
