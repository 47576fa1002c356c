/*
 * Copies materials, texture tags and unique ids out of the library's document into records the
 * bridge keeps. Material records come first: TextureRecord::Read finds its material by comparing
 * the tag's link with the source pointers stored in the loading scene's records. Nodes then reach
 * a texture record through FindTextureRecord, which climbs the m_parent chain.
 */
#include "c4d/Records.h"

#include "c4d/BridgeSupport.h"
#include "c4d/C4DFile.h"
#include "c4d/Nodes.h"

#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/Material.h"

#include <cstdio>

namespace Tessarine::TessarineC4D
{

using namespace c4dfile;

// Bytes are written in stored order, so 0a ff becomes "0aff". An id of zero length still counts as
// found: the text is empty, but the result is true and kind is set.
bool GetUniqueIdString(const BaseList2D* element, std::string& text, int32_t& kind)
{
    text.clear();
    kind = 0;
    if (element == nullptr) return false;
    auto* mutableElement = const_cast<BaseList2D*>(element);
    const int32_t count = element->GetUniqueIDCount();
    for (int32_t i = 0; i < count; ++i) {
        int32_t appId = 0;
        const uint8_t* bytes = nullptr;
        int32_t size = 0;
        if (!element->GetUniqueIDByIndex(i, appId, bytes, size)) continue;
        const uint8_t* found = nullptr;
        int32_t foundSize = 0;
        // The bytes used are those found by application id, not those the index call returned. An
        // entry that claims a size but has no bytes is passed over and the next one is tried.
        if (!mutableElement->FindUniqueID(appId, found, foundSize) || (found == nullptr && foundSize > 0)) continue;
        text.reserve(size_t(foundSize) * 2);
        // Two digits and the terminating zero; a byte never needs more.
        char digits[3];
        for (int32_t b = 0; b < foundSize; ++b) {
            std::snprintf(digits, sizeof(digits), "%2.2x", unsigned(found[b]));
            text += digits;
        }
        kind = appId;
        return true;
    }
    return false;
}

namespace
{

// Dereferences the source, so callers test for null first. The stored pointer is the key that
// texture tags are matched against.
void ReadIdentity(MaterialRecord& record, BaseMaterial* source)
{
    record.material = source;
    record.materialType = source->GetType();
    record.name = ToStdString(source->GetName());
    GetUniqueIdString(source, record.uniqueId, record.uniqueIdKind);
}

} // namespace

bool MaterialRecord::InitFromMaterial(BaseMaterial* source)
{
    if (source == nullptr) return false;
    ReadIdentity(*this, source);
    Float3 colour;
    // With the channel off or its colour unreadable, the default white stays and the shader link
    // is not looked at.
    if (source->GetChannelState(0) != 0 && ReadVectorParameter(source, 2100, colour)) {
        float brightness = 0.0f;
        ReadFloatParameter(source, 2101, brightness);
        // Brightness is multiplied into the colour and not kept apart: 1, 0.5, 0 at 0.8 is stored
        // as 0.8, 0.4, 0.
        channels[0].colour = Float3{colour.x * brightness, colour.y * brightness, colour.z * brightness};
        // The cast gives null for an empty link or one to something other than a shader, and the
        // channel then has no texture.
        if (auto* shader = dynamic_cast<BaseShader*>(ReadLinkParameter(source, 8000))) ReadChannelTexture(shader, 0);
    }
    float value13 = 0.0f;
    if (source->GetChannelState(13) != 0 && ReadFloatParameter(source, 3300, value13)) {
        // A single number spread over three components, so 0.25 is stored as an even grey.
        channels[13].colour = Float3{value13, value13, value13};
        if (auto* shader = dynamic_cast<BaseShader*>(ReadLinkParameter(source, 8012))) ReadChannelTexture(shader, 13);
    }
    return true;
}

bool MaterialRecord::InitFromPluginMaterial(BaseMaterial* source)
{
    if (source == nullptr) return false;
    ReadIdentity(*this, source);
    return true;
}

void MaterialRecord::ReadChannelTexture(const BaseShader* shader, int32_t channel)
{
    if (channel < 0 || channel >= kMaterialChannelCount) return;
    for (const BaseShader* s = shader; s != nullptr; s = s->GetNextShader()) {
        if (s->GetType() != kShaderBitmap) continue;
        std::string file = ToStdString(s->GetBitmapFilename().GetName());
        if (file.size() > kMaxTextureNameLength) file.resize(kMaxTextureNameLength);
        channels[channel].textureName = file;
        // The first bitmap shader ends the search, even when its file name is empty.
        return;
    }
}

void TextureRecord::Read(BaseList2D* textureTag)
{
    if (textureTag == nullptr) return;
    // Cleared first, so a reused record cannot keep the material of an earlier tag when this link
    // is missing or has no record.
    material = nullptr;
    if (BaseList2D* link = ReadLinkParameter(textureTag, 1010)) {
        if (C4DFile* scene = C4DFile::GetLoadingScene()) {
            for (const auto& record : scene->GetMaterials())
                if (record->material == link) {
                    // Borrowed from the scene, which owns the records.
                    material = record.get();
                    break;
                }
        }
    }
    ReadIntParameter(textureTag, 1004, mapping);
    std::string text;
    if (ReadStringParameter(textureTag, 1006, text) && !text.empty()) {
        if (text.size() > kMaxTextureNameLength) text.resize(kMaxTextureNameLength);
        restriction = text;
    }
    ReadVectorParameter(textureTag, 1011, offset1011);
    ReadVectorParameter(textureTag, 1013, vector1013);
    ReadVectorParameter(textureTag, 1012, vector1012);
    ReadFloatParameter(textureTag, 1000, value1000);
    ReadFloatParameter(textureTag, 1001, value1001);
    ReadFloatParameter(textureTag, 1002, value1002);
    ReadFloatParameter(textureTag, 1003, value1003);
}

// A node's own record hides those above it. The result belongs to the node it was found on and
// lives no longer than that node.
const TextureRecord* FindTextureRecord(const BaseNode* node)
{
    for (const BaseNode* n = node; n != nullptr; n = n->m_parent)
        if (n->m_textureRecord) return n->m_textureRecord.get();
    return nullptr;
}

} // namespace Tessarine::TessarineC4D
