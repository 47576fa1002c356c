/*
 * Builds, loads, saves and copies the materials of a document. The constructors fill m_data from
 * default tables, and reading then replaces what the file supplies. Material::Read offers a chunk
 * to BaseMaterial::Read, which tries BaseList2D::Read first, and takes the channel chunk itself
 * when neither claims it. Files below version 7500 hold that chunk as one flat record; later ones
 * alternate flags and channel chunks, after which MigrateSettings adapts the settings. The enable
 * flags sit in an array beside m_data, so parameter access, copying and writing handle them
 * separately.
 */
#include "sdk/c4dfile/Material.h"

#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/JpgLoader.h"

#include <cmath>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kMaterialSource = "source\\c4d_material";

// JPEG quality of written previews.
constexpr int32_t kPreviewQualityId = 10021;
constexpr int32_t kPreviewQuality = 95;

// Selects the typed setter in PutDefaults and with it the type a value has in the container. The
// type matters later: MigrateSettings tests the type of setting 1117.
enum class MatKind { Int, Float, Vector, Link };

// One row of a default table. Int and Float rows use x alone, Vector rows use x, y and z, and Link
// rows use none of them.
struct MatDefault
{
    int32_t id;
    MatKind kind;
    double x;
    double y = 0.0;
    double z = 0.0;
};

// The number travels as a double, which represents any int32 exactly, so the cast back in
// PutDefaults loses nothing.
constexpr MatDefault DefI(int32_t id, double v) { return {id, MatKind::Int, v}; }
constexpr MatDefault DefF(int32_t id, double v) { return {id, MatKind::Float, v}; }
constexpr MatDefault DefV(int32_t id, double x, double y, double z) { return {id, MatKind::Vector, x, y, z}; }
constexpr MatDefault DefL(int32_t id) { return {id, MatKind::Link, 0.0}; }

// The defaults of every material, in the order they are put into `data`.
constexpr MatDefault kBaseDefaults[] = {
    DefI(1100, 1),   DefI(1101, 1),   DefF(1102, 1.0), DefF(1112, 1.0),   DefF(1115, 1.0),    DefF(1116, 1.0), DefF(1114, 1.0),
    DefF(1113, 1.0), DefI(1108, 1),   DefI(1109, 1),   DefF(1110, 10.0),  DefF(1111, 100.0),  DefI(1118, 0),   DefI(1180, 0),
    DefI(1117, 0),   DefI(1119, 128), DefF(1103, 0.65), DefF(1105, 1.0),  DefI(1106, 0),      DefI(1107, 0),   DefI(500, 0),
    DefI(501, 0),
};

// The defaults of the standard material after those, in their order.
constexpr MatDefault kMaterialDefaults[] = {
    DefL(8000), DefL(8002), DefL(8003), DefL(8004), DefL(8005), DefL(8006), DefL(8007), DefL(8008), DefL(8009), DefL(8001), DefL(8012),
    DefF(3300, 1.0), DefI(3302, 0), DefI(3303, 0), DefI(3304, 0), DefI(3306, 0), DefI(3305, 0),
    DefV(2100, 0.8, 0.8, 0.8), DefF(2101, 1.0), DefF(2102, 1.0), DefI(2103, 0),
    DefF(2200, 1.0), DefF(2201, 1.0), DefI(2202, 0),
    DefV(2300, 1, 1, 1), DefF(2301, 1.0), DefF(2302, 1.0), DefI(2303, 0),
    DefV(2400, 1, 1, 1), DefF(2401, 1.0), DefF(2402, 1.0), DefI(2403, 0),
    DefV(2500, 1, 1, 1), DefF(2501, 1.0), DefF(2502, 1.0), DefI(2503, 0),
    DefV(2600, 1, 1, 1), DefF(2601, 1.0), DefF(2602, 1.0), DefI(2603, 3),
    DefV(2700, 1, 1, 1), DefF(2701, 1.0), DefV(2900, 1, 1, 1),
    DefV(3100, 1, 1, 1), DefF(3101, 1.0), DefF(3102, 1.0), DefI(3103, 0),
    DefV(3200, 1, 1, 1), DefF(3201, 1.0),
    DefF(8020, 0.0), DefI(1122, 5), DefI(1123, 128), DefF(1121, 0.5), DefI(8100, 0), DefF(8021, 0.0), DefF(8101, 0.5), DefF(8102, 0.0),
    DefI(1132, 5), DefI(1133, 128), DefF(1131, 0.5), DefI(8022, 0), DefI(8110, 1), DefI(1134, 1), DefF(1135, 0.5), DefF(1138, 1.0),
    DefF(1136, 0.0), DefF(1137, 0.0), DefF(1139, 0.0),
    DefI(1000, 1), DefI(1001, 0), DefI(1002, 0), DefI(1003, 1), DefF(2404, 1.0), DefI(1004, 0), DefF(1005, 1.0),
    DefV(2405, 1, 1, 1), DefF(2406, 100.0), DefI(2407, 1), DefV(2408, 0, 0, 0),
    DefF(1006, 1.0), DefF(1007, 1.0), DefI(1028, 1), DefF(1008, 1000.0), DefF(1009, 0.2), DefI(1010, 1), DefV(1011, 0.1, 0.1, 0.1),
    DefI(1012, 1), DefI(1027, 0), DefF(1016, 0.5), DefF(1017, 0.2), DefI(1018, 0), DefF(1019, 1.0), DefF(1020, 5.0), DefF(1021, 10.0),
    DefF(1022, 0.0), DefF(1023, 1.0), DefI(1024, 1), DefF(1025, 1.0), DefF(1026, 5.0),
    DefI(3202, 0), DefI(3203, 4), DefI(3205, 1), DefI(3206, 1), DefI(3207, 0), DefI(3208, 0), DefI(3209, 1), DefI(3211, 1), DefI(3212, 0),
    DefI(3210, 1), DefI(1014, 0), DefI(1013, 1),
    DefI(2050, 1), DefI(2051, 1), DefI(2052, 1), DefI(2053, 1), DefI(2055, 1), DefI(2057, 1), DefI(2059, 1), DefI(2060, 1), DefI(2063, 1),
    DefI(2058, 1),
};

// The table is taken as a reference to an array so that N is deduced and the loop covers the whole
// table; a plain pointer would lose the length.
template <size_t N> void PutDefaults(GeContainer& data, const MatDefault (&table)[N])
{
    for (const MatDefault& entry : table) {
        switch (entry.kind) {
        case MatKind::Int: data.SetInt32(entry.id, int32_t(entry.x)); break;
        case MatKind::Float: data.SetFloat(entry.id, entry.x); break;
        case MatKind::Vector: data.SetVector(entry.id, GeVector(entry.x, entry.y, entry.z)); break;
        case MatKind::Link: data.SetLink(entry.id, nullptr); break;
        }
    }
}

struct PluginName
{
    int32_t pluginId;
    const char* name;
};

// An id without a row is written under the fallback name "Mat". BaseMaterial::Read goes by the id
// and drops the name.
constexpr PluginName kPluginNames[] = {
    {8803, "Fog"},       {8808, "Terrain"},  {1011014, "Sketch Mat"}, {1011117, "Danel"},
    {1011118, "Banji"},  {1011119, "Banzi"}, {1011120, "Cheen"},      {1011121, "Mabel"},
    {1011122, "Nukei"},  {1017730, "Hair Mat"}, {1028461, "Grass"},
};

GeString Text(const char* text)
{
    return GeString(text, EncodingCodePage);
}

// Encoded file bytes or decoded pixels are each enough, so a bitmap that holds one without the
// other still counts as a preview.
bool HasPreview(const BaseBitmap& preview)
{
    int32_t size = 0;
    if (preview.GetFileData(&size) != nullptr && size > 0) return true;
    return preview.GetBitmapWidth() > 0 && preview.GetBitmapHeight() > 0;
}

// log2 of the stored value as older files compute it: the divisor is the
// logarithm of 2 rounded to a single, so exact powers of two come out one
// short; limited to 1..12.
int32_t MigrateShadowSamples(int32_t stored)
{
    // Example: 8 gives 2.0794415 / 0.6931471825, just under 3, which is cut to 2. The rounded
    // divisor is part of the result, so std::log2 would give different values for such inputs.
    const double quotient = std::log(double(stored)) / double(float(std::log(2.0)));
    // The negated comparison also catches the NaN of a negative count, which must not reach the
    // integer cast. 0 (minus infinity) and 2 (just under 1) end here as well.
    if (!(quotient >= 1.0)) return 1;
    if (quotient >= 12.0) return 12;
    return int32_t(quotient);
}

} // namespace

// ---------------------------------------------------------------- BaseMaterial

BaseMaterial::BaseMaterial(int32_t type, int32_t pluginId) : BaseList2D(type), m_pluginId(pluginId)
{
    PutDefaults(m_data, kBaseDefaults);
}

const char* BaseMaterial::PluginShortName(int32_t pluginId)
{
    for (const PluginName& entry : kPluginNames)
        if (entry.pluginId == pluginId) return entry.name;
    return "Mat";
}

int32_t BaseMaterial::GetChannelState(int32_t) const
{
    return 0;
}

// True means the chunk was claimed, even if a read inside it failed half way; false lets the
// caller try its own chunk ids.
bool BaseMaterial::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    if (chunkId == kChunkMaterialPlugin) {
        int32_t pluginId = 0;
        int32_t unused = 0;
        GeString name;
        // The id changes only if it could be read. The number and name after it are consumed and
        // dropped.
        if (file->ReadInt32(pluginId)) m_pluginId = pluginId;
        file->ReadInt32(unused);
        file->ReadString(name);
        file->SkipToChunkEnd();
        return true;
    }
    if (chunkId != kChunkMaterialPreview || level < 0) return false;
    GeString name;
    if (!file->ReadString(name)) return true;
    // From version 7500 on the name is still present in this chunk but is only read past; m_name
    // keeps what it had.
    if (file->GetFileVersion() < 7500) m_name = name;
    BaseBitmap encoded;
    if (!file->ReadImage(encoded)) return true;
    int32_t size = 0;
    const uint8_t* bytes = encoded.GetFileData(&size);
    if (bytes != nullptr && size > 0) {
        GeFilename memory;
        memory.SetMemoryBlock(const_cast<uint8_t*>(bytes), size);
        JpgLoader loader;
        // A preview that does not decode is dropped: the material and the
        // rest of the document are read on.
        if (loader.Load(&memory, &m_preview, -1) != ImageResults::Ok) {
            m_preview.Free();
            C4D_REPORT_FAILURE(kMaterialSource);
        }
    }
    // Two more images follow the preview; WriteBaseChunks fills both with an empty bitmap. They
    // have to be read because the fields behind them are found by position.
    for (int32_t i = 0; i < 2; ++i) {
        BaseBitmap ignored;
        if (!file->ReadImage(ignored)) return true;
    }
    if (file->GetFileVersion() < 7500 && level > 0) {
        GeContainer ignored;
        if (!file->ReadContainer(ignored, true)) return true;
    }
    // Level 2 adds a closing bool, which WriteBaseChunks writes as 0.
    if (level > 1) {
        int32_t ignored = 0;
        if (!file->ReadBool(ignored)) return true;
    }
    file->SkipToChunkEnd();
    return true;
}

// Expects a file that is not null; both Write methods test it first. Material::Write calls this
// before adding its channel chunk.
void BaseMaterial::WriteBaseChunks(HyperFile* file)
{
    if (!m_shaders.IsEmpty()) {
        file->WriteChunkStart(kChunkShaders, 0);
        m_shaders.Write(file);
        file->WriteChunkEnd();
    }
    // The bit is set before BaseList2D::Write runs, so that the element is written with it in
    // place.
    if (!HasPreview(m_preview)) SetBit(kMaterialBitNoPreview);
    BaseList2D::Write(file);
    // GetType would answer the plug-in id here, so the stored type has to decide.
    if (GetStoredType() == kMaterialPlugin) {
        file->WriteChunkStart(kChunkMaterialPlugin, 5);
        file->WriteInt32(m_pluginId);
        file->WriteInt32(0);
        file->WriteString(Text(PluginShortName(m_pluginId)));
        file->WriteChunkEnd();
    }
    GeContainer settings;
    settings.SetInt32(kPreviewQualityId, kPreviewQuality);
    // Name, three images and a bool must stay in this order, and the level must stay above 1, or
    // the preview branch of Read would not expect the bool.
    file->WriteChunkStart(kChunkMaterialPreview, 2);
    file->WriteString(m_name);
    file->WriteImage(&m_preview, ImageFormats::Jpeg, &settings, 0);
    BaseBitmap empty;
    file->WriteImage(&empty, ImageFormats::Jpeg, &settings, 0);
    file->WriteImage(&empty, ImageFormats::Jpeg, &settings, 0);
    file->WriteBool(0);
    file->WriteChunkEnd();
}

void BaseMaterial::Write(HyperFile* file)
{
    if (file != nullptr) WriteBaseChunks(file);
}

bool BaseMaterial::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* material = dynamic_cast<BaseMaterial*>(destination);
    if (material == nullptr) return false;
    // Without this test a copy onto itself would free its own preview before copying it.
    if (material == this) return true;
    if ((flags & kCopyNoPreview) == 0) {
        material->m_preview.Free();
        m_preview.CopyTo(&material->m_preview);
    }
    // The preview has already been replaced when this fails, so a false result can leave the
    // destination partly changed. Clone deletes such a copy.
    if (!BaseList2D::CopyTo(destination, flags, table)) return false;
    if (GetStoredType() == kMaterialPlugin) material->m_pluginId = m_pluginId;
    return true;
}

BaseList2D* BaseMaterial::Clone(int32_t flags, TransArray* table)
{
    // For a plug-in material GetType gives the plug-in id, so that id is what the factory
    // receives, not 5705. The caller owns the returned copy.
    BaseMaterial* copy = AllocMaterial(GetType());
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- Material

Material::Material() : BaseMaterial(-1, -1)
{
    // The base constructor was given -1. Once the type is 5703, GetType answers it directly,
    // because m_pluginId is consulted for type 5705 alone.
    m_type = kMaterialStandard;
    // The other flags stay 0 from the member initialiser. As parameters, channels 0 and 8 are ids
    // 2000 and 2009.
    m_channelEnabled[0] = 1;
    m_channelEnabled[8] = 1;
    PutDefaults(m_data, kMaterialDefaults);
}

Material::~Material() = default;

int32_t Material::GetChannelState(int32_t channel) const
{
    return (channel >= 0 && channel < kMaterialChannelCount) ? m_channelEnabled[channel] : 0;
}

void Material::SetChannelState(int32_t channel, int32_t enabled)
{
    if (channel >= 0 && channel < kMaterialChannelCount) m_channelEnabled[channel] = enabled;
}

// The pointer leads into the material's own array: it is valid while the material lives and must
// not be deleted.
BaseChannel* Material::GetChannel(int32_t channel)
{
    return (channel >= 0 && channel < kMaterialChannelCount) ? &m_channels[channel] : nullptr;
}

// Ids and channels do not run in parallel: 2001 is channel 12, placed between 2000 for channel 0
// and 2002 for channel 1. From 2002 to 2012 the channel is the id minus 2001, so 2005 gives 4.
// Results other than -1 lie in 0..13, which lets callers index m_channelEnabled unchecked.
int32_t Material::ChannelOfParameter(int32_t id)
{
    if (id == 2000) return 0;
    if (id == 2001) return 12;
    if (id >= 2002 && id <= 2009) return id - 2001;
    if (id >= 2010 && id <= 2012) return id - 2001;
    if (id == 2013) return 13;
    return -1;
}

bool Material::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t channel = ChannelOfParameter(id.GetLevel(0).id);
    if (channel < 0) return BaseMaterial::GetParameter(id, out);
    out = GeValue(m_channelEnabled[channel]);
    return true;
}

bool Material::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t channel = ChannelOfParameter(id.GetLevel(0).id);
    if (channel < 0) return BaseMaterial::SetParameter(id, value);
    // Every flag, channel 9's among them, takes the value given.
    m_channelEnabled[channel] = value.GetInt32();
    return true;
}

bool Material::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    // A destination that is a BaseMaterial but no Material skips the flags and still receives the
    // base copy.
    if (auto* material = dynamic_cast<Material*>(destination); material != nullptr && material != this)
        for (int32_t i = 0; i < kMaterialChannelCount; ++i) material->m_channelEnabled[i] = m_channelEnabled[i];
    return BaseMaterial::CopyTo(destination, flags, table);
}

void Material::Write(HyperFile* file)
{
    if (file == nullptr) return;
    WriteBaseChunks(file);
    file->WriteChunkStart(kMaterialStandard, 0);
    // ReadChannels depends on this alternation: it expects a chunk start directly after the flag.
    for (int32_t i = 0; i < kMaterialChannelCount; ++i) {
        file->WriteBool(m_channelEnabled[i]);
        m_channels[i].Write(file);
    }
    file->WriteChunkEnd();
}

bool Material::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseMaterial::Read(file, chunkId, level)) {
        // The fallback name is applied right after the element record; other chunks claimed by the
        // base do not trigger it.
        if (chunkId == kChunkElementRecord && !m_name.HasContent()) m_name = Text("Mat");
        return true;
    }
    if (file == nullptr || chunkId != kMaterialStandard) return false;
    // A failed read still counts as handled when the file has an error recorded; false remains for
    // a failure without one.
    if (file->GetFileVersion() < 7500) return ReadLegacyRecord(file, level) || file->GetError() != 0;
    return ReadChannels(file) || file->GetError() != 0;
}

bool Material::ReadChannels(HyperFile* file)
{
    // Before version 9400 channel 13 is absent, and its flag keeps the value it had, 0 in a new
    // material.
    const int32_t count = file->GetFileVersion() < 9400 ? 13 : kMaterialChannelCount;
    for (int32_t i = 0; i < count; ++i) {
        int32_t enabled = 0;
        if (!file->ReadBool(enabled)) return false;
        m_channelEnabled[i] = enabled;
        // The channel's own chunk: its sub-chunks are the material's (the
        // empty channel chunks of current files hold none).
        int32_t tag = 0;
        if (!file->ReadValueTag(tag)) return false;
        // The material's chunk ends early: it holds fewer channels.
        if (tag == HF_TAG_CHUNK_END) {
            // The end tag is already consumed, so skipping to the chunk end here would run on into
            // the enclosing chunk. The migration is still needed.
            MigrateSettings(file->GetFileVersion());
            return true;
        }
        if (tag != HF_TAG_CHUNK_START) {
            file->SetError(C4D_FILE_BAD_DATA);
            C4D_REPORT_FAILURE(kMaterialSource);
            return false;
        }
        int32_t id = 0;
        int32_t channelLevel = 0;
        if (!file->ReadChunkHeader(id, channelLevel) || !file->EnterNesting()) return false;
        // The result is held until LeaveNesting has run, so a failed read does not leave the
        // nesting raised.
        const bool read = file->ReadChunks(*this, true);
        file->LeaveNesting();
        if (!read) return false;
    }
    file->SkipToChunkEnd();
    MigrateSettings(file->GetFileVersion());
    return true;
}

// The steps add up: a version 8000 file skips the first and gets the rest. This must run once per
// load, since 1009 is scaled from its own stored value: 20 becomes 0.2, and a second run would
// make it 0.002.
void Material::MigrateSettings(int32_t version)
{
    if (version < 7802) m_data.SetFloat(1009, m_data.GetFloat(1009, 0.0) * 0.01);
    // New materials start with 1 here and in 3210, so older files need the 0 written explicitly.
    if (version < 8080) m_data.SetInt32(1028, 0);
    if (version < 8620) m_data.SetInt32(3210, 0);
    if (version < 8650) m_data.SetInt32(3203, MigrateShadowSamples(m_data.GetInt32(3203, 0)));
    // A value already stored as an int32 is kept; one of another type is replaced by 0.
    if (version < 10881 && m_data.GetValue(1117).GetType() != ValueInt32) {
        m_data.RemoveValue(1117);
        m_data.SetInt32(1117, 0);
    }
    if (version < 11002) m_data.SetInt32(1107, 1);
    if (version < 14001) {
        const int32_t mode = m_data.GetInt32(1118, 0);
        if (mode == 2 || mode == 3) m_data.SetInt32(1180, 1);
    }
}

// Reads a flat record: the flags in one run, then settings in fixed order without tags, so moving
// one read shifts the meaning of those behind it. MigrateSettings is not called for it; 1009, 1028
// and 3210 are adapted in place. Values stored before a failure remain.
bool Material::ReadLegacyRecord(HyperFile* file, int32_t level)
{
    const int32_t flags = level > 0 ? 13 : 12;
    for (int32_t i = 0; i < flags; ++i) {
        int32_t enabled = 0;
        if (!file->ReadBool(enabled)) return false;
        m_channelEnabled[i] = enabled;
    }
    int32_t b = 0;
    double r = 0.0;
    GeVector v;
    auto boolTo = [&](int32_t id) {
        if (!file->ReadBool(b)) return false;
        m_data.SetInt32(id, b);
        return true;
    };
    auto realTo = [&](int32_t id, double scale = 1.0) {
        if (!file->ReadReal(r)) return false;
        m_data.SetFloat(id, r * scale);
        return true;
    };
    if (!boolTo(1003) || !boolTo(1004) || !realTo(1005) || !realTo(1006) || !realTo(1007) || !realTo(1008) ||
        !realTo(1009, 0.01) || !boolTo(1010))
        return false;
    if (!file->ReadVector(v)) return false;
    m_data.SetVector(1011, v);
    if (!boolTo(1012)) return false;
    int32_t a = 0;
    int32_t bb = 0;
    if (!file->ReadBool(a) || !file->ReadBool(bb)) return false;
    if (!file->ReadReal(r)) return false;
    // Takes the cube root and keeps the sign, since std::pow gives NaN for a negative base with a
    // fractional exponent: 0.125 becomes 0.5 and -0.125 becomes -0.5.
    m_data.SetFloat(1016, r >= 0.0 ? std::pow(r, 1.0 / 3.0) : -std::pow(-r, 1.0 / 3.0));
    if (!realTo(1017)) return false;
    int32_t i32 = 0;
    if (!file->ReadInt32(i32)) return false;
    m_data.SetInt32(1018, i32);
    if (!realTo(1019) || !realTo(1020) || !realTo(1021) || !realTo(1022) || !realTo(1023) || !boolTo(1024) ||
        !realTo(1025) || !realTo(1026))
        return false;
    m_data.SetInt32(1028, 0);
    m_data.SetInt32(3210, 0);
    if (file->GetFileVersion() < 7990) {
        m_data.SetInt32(1013, a);
        m_data.SetInt32(1014, bb);
    }
    // The level tells how far the record goes: 1 adds settings 1000 and 1001, 2 adds 1002, 3 a
    // whole container and 4 setting 1027. Settings beyond the level keep their earlier values.
    if (level > 0 && (!boolTo(1000) || !boolTo(1001))) return false;
    if (level > 1 && !boolTo(1002)) return false;
    if (level > 2 && !file->ReadContainer(m_data, false)) return false;
    if (level > 3 && !boolTo(1027)) return false;
    file->SkipToChunkEnd();
    return true;
}

} // namespace Tessarine::c4dfile
