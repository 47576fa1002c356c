#pragma once
// What the bridge keeps of a document's materials and texture tags once the
// library's document is gone, and the text form of an element's unique id
// (the link name other nodes refer to it by).

#include <cstdint>
#include <string>

namespace Tessarine::c4dfile
{
class BaseList2D;
class BaseShader;
class BaseMaterial;
} // namespace Tessarine::c4dfile

namespace Tessarine::TessarineC4D
{

class BaseNode;

struct Float3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Writes the first readable unique id of the element as lower-case
// hexadecimal text (two digits a byte) and its id kind; false with empty
// text and kind 0 when the element has none.
bool GetUniqueIdString(const c4dfile::BaseList2D* element, std::string& text, int32_t& kind);

constexpr int32_t kMaterialChannelCount = 14;
// Texture file names are cut to this many characters.
constexpr size_t kMaxTextureNameLength = 1023;

struct MaterialChannel
{
    std::string textureName;
    Float3 colour{1.0f, 1.0f, 1.0f};
};

// One per material of the document, made while the document executes.
struct MaterialRecord
{
    // Compared with the material links of texture tags during a load only;
    // never dereferenced afterwards.
    const c4dfile::BaseList2D* material = nullptr;
    int32_t materialType = 0;
    std::string name;
    std::string uniqueId;
    int32_t uniqueIdKind = 0;
    MaterialChannel channels[kMaterialChannelCount];

    // A standard material: colour (channel 0) and channel 13 with their
    // bitmap shaders' file names.
    bool InitFromMaterial(c4dfile::BaseMaterial* source);
    // Any other material: identity only, default channels.
    bool InitFromPluginMaterial(c4dfile::BaseMaterial* source);
    // The file name of the first bitmap shader among the shader and its
    // following siblings, into the channel (kept empty without one).
    void ReadChannelTexture(const c4dfile::BaseShader* shader, int32_t channel);
};

// What a texture tag says: which material, how it is projected and where.
struct TextureRecord
{
    MaterialRecord* material = nullptr;
    int32_t mapping = 0;
    std::string restriction;
    Float3 offset1011;
    Float3 vector1013;
    Float3 vector1012;
    float value1000 = 0.0f;
    float value1001 = 0.0f;
    float value1002 = 1.0f;
    float value1003 = 1.0f;

    // Reads the parameters the tag has; the material is resolved against
    // the records of the scene being loaded.
    void Read(c4dfile::BaseList2D* textureTag);
    void CopyFrom(const TextureRecord& other) { *this = other; }
};

// The node's own texture record, else its nearest ancestor's; null when
// none has one.
const TextureRecord* FindTextureRecord(const BaseNode* node);

} // namespace Tessarine::TessarineC4D
