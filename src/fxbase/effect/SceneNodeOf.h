#pragma once
// The run-time scene-graph node behind the document model's view of it
// (null for none, or for a view that no scene-graph node answers).

#include "fxbase/effect/RuntimeNodeBinding.h"

#include <cstdint>

namespace Tessarine::FXBase {

inline Scenegraph::BaseNode* SceneNodeOf(RuntimeNode* node)
{
    auto* binding = dynamic_cast<RuntimeNodeBinding*>(node);
    return binding ? binding->GetNode() : nullptr;
}

// What a node type applies its values to: the given run-time node when it
// is a T of the type id's kind (T's own by default), else the type's own
// node.
template <class T> T& ApplyTargetOf(RuntimeNode* target, T& own, uint32_t typeId = T::kTypeId)
{
    T* typed = dynamic_cast<T*>(SceneNodeOf(target));
    return typed && typed->IsKindOf(typeId) ? *typed : own;
}

} // namespace Tessarine::FXBase
