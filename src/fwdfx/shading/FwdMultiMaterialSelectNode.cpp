#include "fwdfx/shading/FwdMultiMaterialSelectNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kFalloff = "Falloff";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Select Image", 0, {}, {FXBase::Image::kTypeId}},
    };
    return answers;
}

} // namespace

const char* const FwdMultiMaterialSelectNode::kClassId = "B0C27082-241A-43D3-BED1-56CA9077F3AB";

FwdMultiMaterialSelectNode::FwdMultiMaterialSelectNode() : FwdBaseModifier("Multi Material")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Select Image", "0", &m_selectImage);
    AddFloatProperty(kAttributes, "Select Threshold", "0.5", &m_selectThreshold);
    AddFloatProperty(kAttributes, "Blend Sharpness", "0.5", &m_blendSharpness);
    AddFloatProperty(kFalloff, "Falloff Power", "1", &m_falloffPower);
    SetColour(0x808080);
    SetName("Multi Material");
}

FwdMultiMaterialSelectNode::~FwdMultiMaterialSelectNode()
{
    BindSceneNode(nullptr);
}

void FwdMultiMaterialSelectNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MultiMaterialSelectNode* node = &FXBase::ApplyTargetOf<Fwd::MultiMaterialSelectNode>(target, m_node);
    // Only a two-dimensional texture can be sampled as the selection.
    const auto* image = dynamic_cast<FXBase::Image*>(m_selectImage);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    node->SetSelectImage(texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D
                             ? dynamic_cast<D3D11::Texture*>(texture)
                             : nullptr);
    BindEnvelope(kAttributes, "Select Threshold", 0, &node->m_selectThreshold);
    BindEnvelope(kAttributes, "Blend Sharpness", 0, &node->m_blendSharpness);
    BindEnvelope(kFalloff, "Falloff Power", 0, &node->m_falloffPower);
}

bool FwdMultiMaterialSelectNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
