/*
 * Passes the second colour to the run-time tiles node and decides which layout properties can be
 * edited. The kept m_useNumTiles switches between tile sizes and tile counts, so exactly one pair
 * is enabled at a time.
 */
#include "fwdfx/generators/FwdTilesGeneratorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

// Whether the property is the one of the rows driving either envelope.
bool NamedOneOf(const FXBase::Property* property, Scenegraph::Envelope Fwd::TilesGeneratorNode::*first,
                Scenegraph::Envelope Fwd::TilesGeneratorNode::*second)
{
    using T = FwdTilesGeneratorNode;
    // Names are looked up through the row table, so renaming a row needs no change here. A null
    // property matches nothing.
    return property
           && (property->GetName() == FXBase::NameDriving(T::kRows, first)
               || property->GetName() == FXBase::NameDriving(T::kRows, second));
}

} // namespace

FwdTilesGeneratorNode::FwdTilesGeneratorNode() { AddGroupAlias("Rendering", "Attributes"); }

void FwdTilesGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    // The colour's row only keeps the value in this node, so its four floats are copied to the
    // target here.
    std::copy(m_secondColour, m_secondColour + 4, node.m_secondColour);
}

bool FwdTilesGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Sizes apply without "Use Num Tiles", counts with it.
    if (request.m_code == Request::REQUEST_ENABLED) {
        if (NamedOneOf(request.m_property, &N::m_tileSizeX, &N::m_tileSizeY)) {
            // With m_useNumTiles at 0 the two sizes are enabled and the two counts below are not;
            // any other value reverses that. Either answer returns true, so the base is not
            // consulted for these four.
            request.m_enabled = m_useNumTiles == 0;
            return true;
        }
        if (NamedOneOf(request.m_property, &N::m_numTilesX, &N::m_numTilesY)) {
            request.m_enabled = m_useNumTiles != 0;
            return true;
        }
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
