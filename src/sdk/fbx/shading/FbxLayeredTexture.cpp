#include "sdk/fbx/shading/FbxLayeredTexture.h"

#include <cstring>

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObjectQuery.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxLayeredTexture, LayeredTexture);

FbxLayeredTexture::FbxLayeredTexture(FbxManager* manager, const char* name) : FbxTexture(manager, name) {}

FbxLayeredTexture::~FbxLayeredTexture() { MemRelease(mRecords); }

FbxObject& FbxLayeredTexture::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxTexture::Copy(other);
    const auto& source = static_cast<const FbxLayeredTexture&>(other);
    if (&source != this && ResizeLayers(source.mCount) && source.mCount > 0) {
        std::memcpy(mRecords, source.mRecords, sizeof(LayerRecord) * static_cast<size_t>(source.mCount));
    }
    return *this;
}

bool FbxLayeredTexture::ConnectNotify(const FbxConnectEvent& event)
{
    const bool result = FbxTexture::ConnectNotify(event);
    // Only textures arriving at or leaving the root property, whichever end asked for the connection: either way
    // the record list must stay in step with the sources.
    if (event.destination != RootProperty() || !event.source.IsRoot()) return result;
    FbxObject* texture = event.source.GetOwnerObject();
    if (texture == nullptr || texture == this || !texture->Is(FbxTexture::StaticClassId())) return result;
    const int32_t sources = FbxGetSrcTextureCount(RootProperty());
    if (event.kind == FbxConnectEvent::Connected) {
        // A newcomer is the last source. A layer the connection adds gets Normal and full alpha; a record the
        // texture already has (a file's "BlendModes" and "Alphas" are read before its connections) keeps its
        // settings. When records went missing before it, the list grows up to it, the added records as new layers.
        if (sources <= 0 || mCount >= sources) return result;
        const int32_t first = mCount;
        if (!ResizeLayers(sources)) return result;
        for (int32_t i = first; i < sources; ++i) {
            mRecords[i].blendMode = eNormal;
            mRecords[i].alpha = 1.0;
        }
    } else if (event.kind == FbxConnectEvent::Disconnecting) {
        // Still connected: its index is its record's.
        for (int32_t i = sources - 1; i >= 0; --i) {
            if (FbxGetSrcTexture(RootProperty(), i) == texture) {
                RemoveLayerAt(i);
                break;
            }
        }
    }
    return result;
}

bool FbxLayeredTexture::SetTextureBlendMode(int32_t index, int32_t mode)
{
    if (index < 0 || index >= mCount || mode < 0) return false;
    mRecords[index].blendMode = mode;
    return true;
}

bool FbxLayeredTexture::GetTextureBlendMode(int32_t index, int32_t& mode) const
{
    if (index < 0 || index >= mCount) return false;
    mode = mRecords[index].blendMode;
    return true;
}

bool FbxLayeredTexture::SetTextureAlpha(int32_t index, double alpha)
{
    // Written so that a NaN fails.
    if (index < 0 || index >= mCount || !(alpha >= 0.0 && alpha <= 1.0)) return false;
    mRecords[index].alpha = alpha;
    return true;
}

bool FbxLayeredTexture::GetTextureAlpha(int32_t index, double& alpha) const
{
    if (index < 0 || index >= mCount) return false;
    alpha = mRecords[index].alpha;
    return true;
}

bool FbxLayeredTexture::RemoveLayerAt(int32_t index)
{
    if (index < 0 || index >= mCount) return false;
    const int32_t later = mCount - index - 1;
    if (later > 0)
        std::memmove(mRecords + index, mRecords + index + 1, sizeof(LayerRecord) * static_cast<size_t>(later));
    --mCount;
    return true;
}

bool FbxLayeredTexture::ResizeLayers(int32_t count)
{
    if (count == mCount && count == mCapacity) return true;
    if (count == 0) {
        MemRelease(mRecords);
        mRecords = nullptr;
        mCount = 0;
        mCapacity = 0;
        return true;
    }
    if (count < 0) return false;
    if (count != mCapacity) {
        void* block = MemReallocateArray(mRecords, static_cast<size_t>(count), sizeof(LayerRecord));
        if (block == nullptr) return false;
        mRecords = static_cast<LayerRecord*>(block);
    }
    // Records past the old count start cleared, whether the storage grew or a removed record's bytes are reused.
    for (int32_t i = mCount; i < count; ++i) mRecords[i] = LayerRecord{};
    mCount = count;
    mCapacity = count;
    return true;
}

bool FbxLayeredTexture::IsEqual(const FbxLayeredTexture& other) const
{
    const int32_t count = FbxGetSrcTextureCount(RootProperty());
    if (count != FbxGetSrcTextureCount(other.RootProperty())) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (FbxGetSrcTexture(RootProperty(), i) != FbxGetSrcTexture(other.RootProperty(), i)) return false;
        if (i >= mCount || i >= other.mCount || mRecords[i].blendMode != other.mRecords[i].blendMode) return false;
    }
    return FbxTexture::IsEqual(other);
}

const char* BlendModeName(int32_t mode)
{
    static const char* const kNames[kBlendModeNameCount] = {
            "Translucent",  "Add",        "Modulate",    "Modulate2",  "Over",        "Normal",     "Dissolve",
            "Darken",       "Colorburn",  "Linearburn",  "Darkercolor", "Lighten",    "Screen\t",   "Colordodge",
            "Lineardodge",  "Lightercolor", "Softlight", "Hardlight\t", "Vividlight", "Linearlight", "Pinlight",
            "Hardmix",      "Difference", "Exclusion",   "Subtract",   "Divide",      "Hue",        "Saturation",
            "Color",        "Luminosity", "Overlay",     "MaxBlend"};
    return mode >= 0 && mode < kBlendModeNameCount ? kNames[mode] : "Normal";
}

int32_t FbxGetSrcLayeredTextureCount(const FbxObjectProperty& property)
{
    const FbxClassHandle classId = FbxLayeredTexture::StaticClassId();
    if (!property.IsValid() || !classId.IsValid()) return 0;
    return property.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
}

FbxLayeredTexture* FbxGetSrcLayeredTexture(const FbxObjectProperty& property, int32_t index)
{
    const FbxClassHandle classId = FbxLayeredTexture::StaticClassId();
    if (!property.IsValid() || index < 0 || !classId.IsValid()) return nullptr;
    return static_cast<FbxLayeredTexture*>(property.GetSrcObjectMatching(FbxObjectQuery::ObjectType(classId), index));
}

} // namespace Tessarine::fbx
