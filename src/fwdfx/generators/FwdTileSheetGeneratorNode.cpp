/*
 * Binds and names the run-time tile sheet node on construction and unbinds it on destruction,
 * before that node goes away, adding no property rows of its own.
 */
#include "fwdfx/generators/FwdTileSheetGeneratorNode.h"

namespace Tessarine::FwdFX {

const char* const FwdTileSheetGeneratorNode::kClassId = "69B28E9F-5B9C-454B-A580-54BE5AF8C04A";

FwdTileSheetGeneratorNode::FwdTileSheetGeneratorNode() : FwdBaseGeneratorNode("TileSheet")
{
    BindSceneNode(&m_node);
    SetName("TileSheet");
    m_node.SetName("TileSheet");
}

FwdTileSheetGeneratorNode::~FwdTileSheetGeneratorNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
