/*
 * Exposes the tile shuffle's settings as document properties and keeps the two ways of sizing the
 * grid apart in the editor. The constructor binds the embedded node and adds the property table
 * and the shader; ApplyProperties hands the shader to the target node after the base has run.
 * DescribeProperty reads the "Use Num Tiles" switch to decide which pair of grid properties is
 * enabled.
 */
#include "fwdfx/postfx/FwdRandomiseTilesPostProcess.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using RandomiseTilesR = FXBase::PropertyRequest;
using Tiles = Fwd::RandomTilePostProcess;
using TilesProperty = FXBase::PropertyRow<Tiles>;

constexpr const char* kRandomiseTilesAttributes = "Attributes";
constexpr const char* kUseNumTiles = "Use Num Tiles";
// These four names are used only by DescribeProperty. The table's rows for the same values take no
// name from here, so the constants must equal the names those rows end up with, or the requests
// fall through to the base.
constexpr const char* kTileSizeX = "Tile Size X";
constexpr const char* kTileSizeY = "Tile Size Y";
constexpr const char* kNumTilesX = "Num Tiles X";
constexpr const char* kNumTilesY = "Num Tiles Y";

// The three switches spell out their name and "0" default and are copied as plain values; the Of
// rows give only the group, the parameter table and the member.
const TilesProperty kTileProperties[] = {
        TilesProperty{kRandomiseTilesAttributes, kUseNumTiles, "0"}
                .Copies(&Tiles::m_useTileCount)
                .Widget(RandomiseTilesR::WIDGET_CHECKBOX),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_tileSizeX),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_tileSizeY),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_numTilesX),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_numTilesY),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_gapWidth),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters,
                          &Tiles::m_randomisationXRange),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters,
                          &Tiles::m_randomisationYRange),
        TilesProperty{kRandomiseTilesAttributes, "Use As Absolute Positions", "0"}
                .Copies(&Tiles::m_useAsAbsolutePositions)
                .Widget(RandomiseTilesR::WIDGET_CHECKBOX),
        TilesProperty::Of(kRandomiseTilesAttributes, Fwd::kRandomTilePostProcessParameters, &Tiles::m_delayRange),
        TilesProperty{kRandomiseTilesAttributes, "Show Offsets", "0"}
                .Copies(&Tiles::m_showOffsets)
                .Widget(RandomiseTilesR::WIDGET_CHECKBOX),
};

} // namespace

FwdRandomiseTilesPostProcess::FwdRandomiseTilesPostProcess() : FwdBasePostProcessNode("Randomise Tiles", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kTileProperties, m_node);
    AddShaderProperty();
}

// The node is a member and dies after this body, so the binding has to be dropped here.
FwdRandomiseTilesPostProcess::~FwdRandomiseTilesPostProcess() { BindSceneNode(nullptr); }

void FwdRandomiseTilesPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Tiles& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

bool FwdRandomiseTilesPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == RandomiseTilesR::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        const bool sizes = name == kTileSizeX || name == kTileSizeY;
        const bool counts = name == kNumTilesX || name == kNumTilesY;
        // Only the four grid properties depend on the switch; the gap, ranges and other switches
        // get the base's answer.
        if (sizes || counts) {
            const auto* use = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kRandomiseTilesAttributes, kUseNumTiles));
            // A missing or non-numeric switch counts as off, which leaves the tile sizes enabled
            // and the counts disabled.
            const bool useCounts = use && use->GetChannelValue(0) != 0.0f;
            // Equality covers both pairs. With the switch at 1, "Num Tiles X" gives true == true
            // and is enabled, while "Tile Size X" gives false == true and is disabled. At 0 the
            // two results swap, so exactly one pair can be edited.
            request.m_enabled = counts == useCounts;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
