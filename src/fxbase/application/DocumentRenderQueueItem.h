#pragma once
// Renders the whole scene.

#include "fxbase/application/RenderQueueItem.h"

namespace Tessarine::FXBase {

class DocumentRenderQueueItem : public RenderQueueItem {
public:
    std::string GetDescription() const override { return "Scene"; }
    bool Save(SaveContext* saveContext) const override;
    int GetKind() const override { return KIND_DOCUMENT; }
};

} // namespace Tessarine::FXBase
