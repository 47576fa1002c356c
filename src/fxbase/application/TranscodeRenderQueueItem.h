#pragma once
// Transcodes a video resource; holds the resource alive.

#include "fxbase/application/RenderQueueItem.h"

namespace Tessarine::FXBase {

class Resource;

class TranscodeRenderQueueItem : public RenderQueueItem {
public:
    ~TranscodeRenderQueueItem() override;

    // The resource's file name and extension, a blank and its information.
    std::string GetDescription() const override;
    bool Save(SaveContext* saveContext) const override;
    int GetKind() const override { return KIND_TRANSCODE; }

    // Releases the previous resource and keeps a reference on the new one
    // (null allowed).
    void SetResource(Resource* resource);
    Resource* GetResource() const { return m_resource; }

private:
    Resource* m_resource = nullptr;
};

} // namespace Tessarine::FXBase
