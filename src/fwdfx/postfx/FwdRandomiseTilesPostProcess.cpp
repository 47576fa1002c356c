#include "fwdfx/postfx/FwdRandomiseTilesPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using Tiles = Fwd::RandomTilePostProcess;
using TilesProperty = FXBase::PropertyRow<Tiles>;

const char* const kAttributes = "Attributes";

const TilesProperty kTileGridProperties[] = {
        {kAttributes, "Tile Size X", "16", &Tiles::m_tileSizeX},
        {kAttributes, "Tile Size Y", "16", &Tiles::m_tileSizeY},
        {kAttributes, "Num Tiles X", "16", &Tiles::m_numTilesX},
        {kAttributes, "Num Tiles Y", "16", &Tiles::m_numTilesY},
        {kAttributes, "Gap Width", "0", &Tiles::m_gapWidth},
        {kAttributes, "Randomisation X Range", "5", &Tiles::m_randomisationXRange},
        {kAttributes, "Randomisation Y Range", "5", &Tiles::m_randomisationYRange},
};
const TilesProperty kTileDelayProperties[] = {
        {kAttributes, "Delay Range", "5", &Tiles::m_delayRange},
};

const std::vector<PropertyAnswer>& TilesAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Use Num Tiles", R::WIDGET_CHECKBOX, {}, {}},
            {"Use As Absolute Positions", R::WIDGET_CHECKBOX, {}, {}},
            {"Show Offsets", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdRandomiseTilesPostProcess::FwdRandomiseTilesPostProcess() : FwdBasePostProcessNode("Randomise Tiles", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Use Num Tiles", "0", &m_useNumTiles);
    FXBase::AddPropertyRows(*this, kTileGridProperties, m_node);
    AddIntProperty(kAttributes, "Use As Absolute Positions", "0", &m_useAsAbsolutePositions);
    FXBase::AddPropertyRows(*this, kTileDelayProperties, m_node);
    AddIntProperty(kAttributes, "Show Offsets", "0", &m_showOffsets);
    AddShaderProperty();
}

FwdRandomiseTilesPostProcess::~FwdRandomiseTilesPostProcess() { BindSceneNode(nullptr); }

void FwdRandomiseTilesPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Tiles& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_useTileCount = m_useNumTiles != 0;
    node.m_showOffsets = m_showOffsets != 0;
    node.m_useAsAbsolutePositions = m_useAsAbsolutePositions != 0;
}

bool FwdRandomiseTilesPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        const bool sizes = name == "Tile Size X" || name == "Tile Size Y";
        const bool counts = name == "Num Tiles X" || name == "Num Tiles Y";
        if (sizes || counts) {
            const auto* use = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Use Num Tiles"));
            const bool useCounts = use && use->GetChannelValue(0) != 0.0f;
            request.m_enabled = counts == useCounts;
            return true;
        }
    }
    return AnswerFromTable(request, TilesAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
