#include "fwdfx/generators/FwdTilesGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& TilesAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Tile Shading Mode", Request::WIDGET_DROPDOWN, {{0, "Random"}, {1, "Chessboard"}}, {}},
        {"Use Num Tiles", Request::WIDGET_CHECKBOX, {}, {}},
        {"Second Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

bool NamedOneOf(const FXBase::Property* property, const char* first, const char* second)
{
    return property && (property->GetName() == first || property->GetName() == second);
}

} // namespace

const char* const FwdTilesGeneratorNode::kClassId = "4760C73A-FC03-459E-934A-E011C43F942A";

FwdTilesGeneratorNode::FwdTilesGeneratorNode() : FwdBaseGeneratorNode("Tiles")
{
    BindSceneNode(&m_node);
    SetName("Tiles");
    m_node.SetName("Tiles");
    AddIntProperty("Attributes", "Use Num Tiles", "0", &m_useNumTiles);
    AddFloatProperty("Attributes", "Tile Size X", "16", &m_tileSizeX);
    AddFloatProperty("Attributes", "Tile Size Y", "16", &m_tileSizeY);
    AddFloatProperty("Attributes", "Num Tiles X", "16", &m_numTilesX);
    AddFloatProperty("Attributes", "Num Tiles Y", "16", &m_numTilesY);
    AddFloatProperty("Attributes", "Gap Width", "0", &m_gapWidth);
    AddIntProperty("Attributes", "Tile Shading Mode", "0", &m_tileShadingMode);
    AddFloatProperty("Attributes", "Animation Speed", "0", &m_animationSpeed);
    AddFloatProperty("Rendering", "Second Colour", "1,1,1,0", m_secondColour);
    AddGroupAlias("Rendering", "Attributes");
}

FwdTilesGeneratorNode::~FwdTilesGeneratorNode()
{
    BindSceneNode(nullptr);
}

void FwdTilesGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::TilesGeneratorNode& node = FXBase::ApplyTargetOf<Fwd::TilesGeneratorNode>(target, m_node);
    BindEnvelope("Attributes", "Tile Size X", 0, &node.m_tileSizeX);
    BindEnvelope("Attributes", "Tile Size Y", 0, &node.m_tileSizeY);
    BindEnvelope("Attributes", "Num Tiles X", 0, &node.m_numTilesX);
    BindEnvelope("Attributes", "Num Tiles Y", 0, &node.m_numTilesY);
    BindEnvelope("Attributes", "Gap Width", 0, &node.m_gapWidth);
    BindEnvelope("Attributes", "Animation Speed", 0, &node.m_animationSpeed);
    node.m_useTileCount = m_useNumTiles;
    node.m_tileShadingMode = m_tileShadingMode;
    std::copy(m_secondColour, m_secondColour + 4, node.m_secondColour);
}

bool FwdTilesGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED) {
        if (NamedOneOf(request.m_property, "Tile Size X", "Tile Size Y")) {
            request.m_enabled = m_useNumTiles == 0;
            return true;
        }
        if (NamedOneOf(request.m_property, "Num Tiles X", "Num Tiles Y")) {
            request.m_enabled = m_useNumTiles != 0;
            return true;
        }
    }
    return AnswerFromTable(request, TilesAnswers()) || FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
