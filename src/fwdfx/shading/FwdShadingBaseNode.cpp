#include "fwdfx/shading/FwdShadingBaseNode.h"

#include "fwd/shading/ShadingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers(bool pixelStageOnly)
{
    static const std::vector<PropertyChoice> kStages = {{0, "Vertex"}, {1, "Tessellation"}, {2, "Pixel"}};
    static const std::vector<PropertyChoice> kPixelStage = {{2, "Pixel"}};
    auto table = [](const std::vector<PropertyChoice>& stages) {
        return std::vector<PropertyAnswer>{
            {"Mapping Type",
             Request::WIDGET_DROPDOWN,
             {{0, "World Position"},
              {1, "Object Local Position"},
              {2, "View-Space Position"},
              {3, "Texture Coordinate"},
              {4, "World Normal"}},
             {}},
            {"Output Channel",
             Request::WIDGET_DROPDOWN,
             {{0, "Colour RGBA"}, {1, "Colour RGB"}, {2, "Colour Alpha"}, {3, "Normal"}, {4, "Texture Coordinate"},
              {5, "Position"}},
             {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Replace"}, {1, "Add"}, {2, "Subtract"}, {3, "Multiply"}, {4, "Blend"}, {5, "Max"}, {6, "Min"},
              {7, "Screen"}},
             {}},
            {"Shader Pass", Request::WIDGET_DROPDOWN, stages, {}},
        };
    };
    static const std::vector<PropertyAnswer> all = table(kStages), pixel = table(kPixelStage);
    return pixelStageOnly ? pixel : all;
}

} // namespace

FwdShadingBaseNode::FwdShadingBaseNode(const char* displayName, Fwd::ShadingBaseNode& node, bool pixelStageOnly)
    : FwdBaseNode(displayName), m_shadingNode(node), m_pixelStageOnly(pixelStageOnly)
{
    BindSceneNode(&node);
    SetColour(0x808080);
    AddIntProperty(kGroup, "Mapping Type", "0", &m_mappingType);
    AddIntProperty(kGroup, "Output Channel", "0", &m_outputChannel);
    AddIntProperty(kGroup, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kGroup, "Shader Pass", "2", &m_shaderPass);
    AddFloatProperty(kGroup, "Blend Amount", "1", &m_blendAmount);
}

FwdShadingBaseNode::~FwdShadingBaseNode()
{
    BindSceneNode(nullptr);
}

void FwdShadingBaseNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ShadingBaseNode& node =
        FXBase::ApplyTargetOf<Fwd::ShadingBaseNode>(target, m_shadingNode, Fwd::ShadingBaseNode::kPrime);
    node.m_mappingType = m_mappingType;
    node.m_blendMode = m_blendMode;
    node.m_outputChannel = m_outputChannel;
    node.m_shaderStage = m_shaderPass;
    ApplyShadingProperties(node);
    BindEnvelope(kGroup, "Blend Amount", 0, &node.m_blendAmount);
    node.m_codeDirty = 1;
}

bool FwdShadingBaseNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kGroup && AnswerFromTable(request, Answers(m_pixelStageOnly))) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
