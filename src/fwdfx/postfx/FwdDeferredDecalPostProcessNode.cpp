#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/base/ThumbnailDrawing.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using DeferredDecalN = Fwd::DeferredDecalNode;

constexpr const char* kDeferredDecalAttributes = "Attributes";
constexpr const char* kDecalImageTypes[] = {"D0A4CD06-9DB6-4a28-BF94-810233742698", nullptr};
constexpr PropertyChoice kImageMappings[] = {{0, "Dual Parabaloid"}, {1, "Spherical"}};
constexpr PropertyChoice kDecalApplyModes[] = {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}};

} // namespace

FwdDeferredDecalPostProcessNode::FwdDeferredDecalPostProcessNode() : FwdBaseNode("Deferred Decal")
{
    BindSceneNode(&m_node);
    using T = FwdDeferredDecalPostProcessNode;
    using Row = FXBase::PropertyRow<DeferredDecalN, T>;
    static const Row kRows[] = {
            Row{kDeferredDecalAttributes, "Decal Image", "0"}.Keeps(&T::m_decalImage).Accepts(kDecalImageTypes),
            Row::Of(kDeferredDecalAttributes, Fwd::kDeferredDecalNodeParameters, &DeferredDecalN::m_brightness)
                    .Default("1.0"),
            Row::Of(kDeferredDecalAttributes, Fwd::kDeferredDecalNodeParameters, &DeferredDecalN::m_specularAmount)
                    .Default("1.0"),
            Row::Of(kDeferredDecalAttributes, Fwd::kDeferredDecalNodeParameters, &DeferredDecalN::m_diffuseAmount)
                    .Default("0"),
            Row{kDeferredDecalAttributes, "Image Source Mapping", "0"}
                    .Copies(&DeferredDecalN::m_imageMapping)
                    .NumberedChoices(kImageMappings),
            Row{kDeferredDecalAttributes, "Apply Mode", "0"}
                    .Copies(&DeferredDecalN::m_applyMode)
                    .NumberedChoices(kDecalApplyModes),
            Row::Of(kDeferredDecalAttributes, Fwd::kDeferredDecalNodeParameters, &DeferredDecalN::m_sampleQuality)
                    .Default("1.0"),
            Row{kDeferredDecalAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Deferred Decal");
}

FwdDeferredDecalPostProcessNode::~FwdDeferredDecalPostProcessNode() { BindSceneNode(nullptr); }

void FwdDeferredDecalPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DeferredDecalNode& node = FXBase::ApplyTargetOf<Fwd::DeferredDecalNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    const auto* image = dynamic_cast<const Image*>(m_decalImage);
    node.SetDecalTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdDeferredDecalPostProcessNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return m_node.GetDecalTexture() && DrawThumbnailTexture(m_node.GetDecalTexture(), rect, kFill);
}

} // namespace Tessarine::FwdFX
