#pragma once

// Render settings: the settings are parameters of the element's data
// container; each element owns its video posts, multipasses, an extra
// container and a list of child render settings.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeContainer.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

constexpr int32_t kTypeRenderData = 110304;
constexpr int32_t kChunkRenderVideoPosts = 110130;
constexpr int32_t kChunkRenderMultipasses = 300001049;
constexpr int32_t kChunkRenderExtra = 300001047;
// The render settings' colour profile entry.
constexpr int32_t kRenderColorProfile = 28507;

class RenderData : public BaseList4D
{
public:
    // The default settings, then the child list from the host's factory.
    RenderData();
    ~RenderData() override;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kTypeRenderData; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeRenderData; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    RootVideoPost& GetVideoPosts() { return m_videoPosts; }
    RootMultipass& GetMultipasses() { return m_multipasses; }
    GeContainer& GetExtraData() { return m_extraData; }
    RootRenderData* GetChildRenderData() const;

private:
    RootRenderData* EnsureChildren();
    bool ReadEmbeddedList(HyperFile* file, RootList2D& list, bool fixVideoPostBits);
    // Settings of files from 8000 up to 8102.
    void UpgradeOldSettings(bool beforeVersion8080);

    RootVideoPost m_videoPosts;
    RootMultipass m_multipasses;
    GeContainer m_extraData;
};

// Puts the default settings into a container in their order.
void FillRenderDataDefaults(GeContainer& data);

} // namespace Tessarine::c4dfile
