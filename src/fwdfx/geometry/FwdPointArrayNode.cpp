/*
 * Sets up the transform array's two rows on its run-time node, which the constructor binds and the
 * destructor releases.
 */
#include "fwdfx/geometry/FwdPointArrayNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPointArrayAttributes = "Attributes";
using PointArrayRow = FXBase::PropertyRow<Fwd::PointArrayNode>;

} // namespace

FwdPointArrayNode::FwdPointArrayNode() : FwdBaseNode("Transform Array")
{
    BindSceneNode(&m_node);
    using N = Fwd::PointArrayNode;
    // Built once and shared: the rows name members of the node type, and m_node supplies the
    // instance.
    static const PointArrayRow kRows[] = {
            PointArrayRow{kPointArrayAttributes, "Max Element Count", "10"}.Drives(&N::m_maxElementCount),
            PointArrayRow{kPointArrayAttributes, "Low Latency (Slower)", "0"}
                    .Copies(&N::m_lowLatency)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0x7DAA78);
    SetName("Transform Array");
}

FwdPointArrayNode::~FwdPointArrayNode()
{
    // Released here because m_node is still alive while the destructor's body runs.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
