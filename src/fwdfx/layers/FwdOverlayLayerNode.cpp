#include "fwdfx/layers/FwdOverlayLayerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using O = Scenegraph::OverlayLayerNode;
// The render layer node shares the overlay's type id; the class itself
// tells them apart when the rows are applied.
constexpr FXBase::PropertyRow<O> kOverlayRows[] = {
        FXBase::PropertyRow<O>{"Attributes", "Clear Depth Buffer", "1"}
                .Copies(&O::m_clearDepth)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

} // namespace

FwdOverlayLayerNode::FwdOverlayLayerNode() : FwdBaseModifier("Overlay Layer")
{
    BindSceneNode(&m_node);
    SetName("Overlay Layer");
    SetColour(0xF5F5F5);
    FXBase::AddPropertyRows(*this, kOverlayRows, m_node);
}

FwdOverlayLayerNode::~FwdOverlayLayerNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
