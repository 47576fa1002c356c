/*
 * Declares two kinds of list element that each carry a settings container of their own beside the
 * data of their base class. A video post has two type numbers, the shared one it is stored under
 * and the plug-in id that tells posts apart, while a multipass has just one. Both are written as
 * the base's chunks followed by their own, and are read back chunk by chunk through Read.
 */
#pragma once

// The video posts and multipasses of a render-settings element. Their
// settings are stored and copied as values; nothing here interprets them.

#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeContainer.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

constexpr int32_t kTypeVideoPost = 110066;
constexpr int32_t kTypeMultipass = 300001048;
constexpr int32_t kChunkVideoPostRecord = 110064;
constexpr int32_t kChunkVideoPostSettings = 300001060;

class BaseVideoPost : public BaseList2D
{
public:
    BaseVideoPost() : BaseList2D(kTypeVideoPost) {}
    explicit BaseVideoPost(int32_t pluginId) : BaseList2D(kTypeVideoPost), m_pluginId(pluginId) {}
    ~BaseVideoPost() override = default;

    // Matches the wildcard 0, the shared type and the post's own plug-in id. With plug-in id 5000,
    // the types 0, 110066 and 5000 match and 5001 does not.
    bool IsInstanceOf(int32_t type) const override
    {
        return type == 0 || type == kTypeVideoPost || type == m_pluginId;
    }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    // Gives the plug-in id, so it is not the number to compare with kTypeVideoPost; IsInstanceOf
    // or GetStoredType serves for that.
    int32_t GetType() const override { return m_pluginId; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // RootVideoPost::AllocElement recognises this number alone, so storing the plug-in id here
    // instead would make it return null for the post.
    int32_t GetStoredType() const override { return kTypeVideoPost; }
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    int32_t GetPluginId() const { return m_pluginId; }
    void SetPluginId(int32_t id) { m_pluginId = id; }
    GeContainer& GetSettings() { return m_settings; }
    const GeContainer& GetSettings() const { return m_settings; }

private:
    GeContainer m_settings;
    // Stays 0 for a default-made post until Read, CopyTo or SetPluginId fills it in.
    int32_t m_pluginId = 0;
};

class MultipassObject : public BaseList4D
{
public:
    MultipassObject();
    ~MultipassObject() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == kTypeMultipass; }
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return kTypeMultipass; }
    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    BaseList2D* Clone(int32_t flags, TransArray* table) override;

    GeContainer& GetSettings() { return m_settings; }
    const GeContainer& GetSettings() const { return m_settings; }

private:
    GeContainer m_settings;
};

// Null when memory runs out.
BaseVideoPost* NewBaseVideoPost(int32_t pluginId);
MultipassObject* NewMultipassObject();

} // namespace Tessarine::c4dfile
