#include "fwdfx/generators/FwdTilesGeneratorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kTileSizeX = "Tile Size X";
const char* const kTileSizeY = "Tile Size Y";
const char* const kNumTilesX = "Num Tiles X";
const char* const kNumTilesY = "Num Tiles Y";
constexpr FXBase::PropertyChoice kShadingModes[] = {{0, "Random"}, {1, "Chessboard"}};
using TilesRow = FXBase::PropertyRow<Fwd::TilesGeneratorNode, FwdTilesGeneratorNode>;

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
    using N = Fwd::TilesGeneratorNode;
    using T = FwdTilesGeneratorNode;
    static const TilesRow kRows[] = {
            TilesRow{"Attributes", "Use Num Tiles", "0"}
                    .Keeps(&T::m_useNumTiles)
                    .Copies(&N::m_useTileCount)
                    .Widget(Request::WIDGET_CHECKBOX),
            TilesRow{"Attributes", kTileSizeX, "16"}.Drives(&N::m_tileSizeX),
            TilesRow{"Attributes", kTileSizeY, "16"}.Drives(&N::m_tileSizeY),
            TilesRow{"Attributes", kNumTilesX, "16"}.Drives(&N::m_numTilesX),
            TilesRow{"Attributes", kNumTilesY, "16"}.Drives(&N::m_numTilesY),
            TilesRow{"Attributes", "Gap Width", "0"}.Drives(&N::m_gapWidth),
            TilesRow{"Attributes", "Tile Shading Mode", "0"}
                    .Copies(&N::m_tileShadingMode)
                    .NumberedChoices(kShadingModes),
            TilesRow{"Attributes", "Animation Speed", "0"}.Drives(&N::m_animationSpeed),
            TilesRow{"Rendering", "Second Colour", "1,1,1,0"}.Keeps(&T::m_secondColour).Widget(Request::WIDGET_COLOUR),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    std::copy(m_secondColour, m_secondColour + 4, node.m_secondColour);
}

bool FwdTilesGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == Request::REQUEST_ENABLED) {
        if (NamedOneOf(request.m_property, kTileSizeX, kTileSizeY)) {
            request.m_enabled = m_useNumTiles == 0;
            return true;
        }
        if (NamedOneOf(request.m_property, kNumTilesX, kNumTilesY)) {
            request.m_enabled = m_useNumTiles != 0;
            return true;
        }
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
