#pragma once
// The run-time scene-graph node behind the document model's view of it
// (null for none, or for a view that no scene-graph node answers).

#include "fxbase/effect/RuntimeNodeBinding.h"

namespace Tessarine::FXBase {

inline Scenegraph::BaseNode* SceneNodeOf(RuntimeNode* node)
{
    auto* binding = dynamic_cast<RuntimeNodeBinding*>(node);
    return binding ? binding->GetNode() : nullptr;
}

} // namespace Tessarine::FXBase
