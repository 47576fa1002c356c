/*
 * Passes two properties to the run-time node by separate routes: the change rate through an
 * envelope binding, the search term as a query whenever that property changes.
 */
#include "fxbase/effect/TwitterSearchNode.h"

#include "fxbase/effect/TextFields.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

TwitterSearchNode::TwitterSearchNode()
{
    AddStringProperty("Attributes", "Search Term", "", &m_searchTerm);
    AddFloatProperty("Attributes", "Text Change Rate", "1", &m_textChangeRate);
}

int TwitterSearchNode::OnPropertyChanged(Property* property)
{
    // A null property skips the query but still gets the base class handling.
    if (property && property->GetName() == "Search Term") {
        m_runtime.SetQuery(TextFields::PropertyText(property));
    }
    return StandardBuiltInNode::OnPropertyChanged(property);
}

void TwitterSearchNode::ApplyProperties(RuntimeNode* /*node*/)
{
    BindEnvelope("Attributes", "Text Change Rate", 0, &m_runtime.m_textChangeRate);
}

} // namespace Tessarine::FXBase
