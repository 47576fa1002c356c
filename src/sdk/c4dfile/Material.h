#pragma once

// Materials: the standard material (type 5703) with its fourteen channels
// and their enable flags, and the plug-in material (type 5705) that carries
// only its plug-in's id and its parameters. Both keep a preview picture,
// stored as a JPEG image in the material's record.

#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

enum : int32_t {
    kMaterialStandard = 5703,
    kMaterialPlugin = 5705,
    kChunkMaterialPreview = 110012,
    kChunkMaterialPlugin = 110064,
    kMaterialChannelCount = 14,
    // Set in `bits` when a material without preview is written.
    kMaterialBitNoPreview = 0x20,
};

class BaseMaterial : public BaseList2D
{
public:
    // Type 5705 answers its plug-in id as its type and is written as 5705.
    explicit BaseMaterial(int32_t type = kMaterialPlugin, int32_t pluginId = -1);
    ~BaseMaterial() override = default;

    bool IsInstanceOf(int32_t type) const override { return type == 0 || type == GetType() || type == m_type; }
    // The shared chunks: the plug-in record (110064) and the preview
    // (110012). A preview that does not decode is dropped with a failure
    // report; the rest of the file is read on.
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    int32_t GetType() const override { return m_type == kMaterialPlugin ? m_pluginId : m_type; }
    // The shader list (when it has members), the element record, the
    // plug-in record of a plug-in material and the preview.
    void Write(HyperFile* file) override;
    // The preview unless flag 0x20, the element, the plug-in id.
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    int32_t GetStoredType() const override { return m_type; }
    // A new material of the same kind through the material factory.
    BaseList2D* Clone(int32_t flags, TransArray* table) override;
    // The importer's hook, called once the document has been read.
    virtual bool Execute() { return true; }

    int32_t GetPluginId() const { return m_pluginId; }
    void SetPluginId(int32_t pluginId) { m_pluginId = pluginId; }
    BaseBitmap& GetPreview() { return m_preview; }
    const BaseBitmap& GetPreview() const { return m_preview; }
    // The enable flag of a channel 0..13 (a plain plug-in material has
    // none: 0).
    virtual int32_t GetChannelState(int32_t channel) const;

    // The short name a plug-in material writes with its plug-in record.
    static const char* PluginShortName(int32_t pluginId);

protected:
    void WriteBaseChunks(HyperFile* file);

    int32_t m_pluginId = -1;
    BaseBitmap m_preview;
};

class Material : public BaseMaterial
{
public:
    Material();
    ~Material() override;

    // The channel chunk (5703) with its flags, and the migration of the
    // settings of older files; an unnamed material is named "Mat".
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override;
    void Write(HyperFile* file) override;
    // The enable flags, then as a plug-in material; the channels' own data
    // are not copied.
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    // Ids 2000..2013 address the enable flags; the others `data`.
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;

    int32_t GetChannelState(int32_t channel) const override;
    void SetChannelState(int32_t channel, int32_t enabled);
    BaseChannel* GetChannel(int32_t channel);

    // The channel whose enable flag a parameter id 2000..2013 addresses;
    // -1 for other ids.
    static int32_t ChannelOfParameter(int32_t id);

private:
    bool ReadChannels(HyperFile* file);
    bool ReadLegacyRecord(HyperFile* file, int32_t level);
    void MigrateSettings(int32_t version);

    BaseChannel m_channels[kMaterialChannelCount];
    int32_t m_channelEnabled[kMaterialChannelCount] = {};
};

} // namespace Tessarine::c4dfile
