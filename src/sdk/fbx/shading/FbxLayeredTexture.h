#pragma once

#include <cstdint>

#include "sdk/fbx/shading/FbxTexture.h"

namespace Tessarine::fbx {

// A stack of textures blended one over the other. The layers are the texture sources of the root property, in
// connection order; record i (blend mode and alpha) belongs to the i-th of them. Connecting a texture appends a
// record (blend mode eNormal, alpha 1), disconnecting one removes its record, so the two stay in step; readers size
// the records with ResizeLayers before filling them. The layered texture never owns its layers.
class FbxLayeredTexture : public FbxTexture {
public:
    FBX_DECLARE_CLASS(FbxLayeredTexture);

    // Blend modes of the layers; eBlendModeCount is their number.
    enum EBlendMode : int32_t {
        eTranslucent = 0,
        eAdditive = 1,
        eModulate = 2,
        eModulate2 = 3,
        eOver = 4,
        eNormal = 5,
        eDissolve = 6,
        eDarken = 7,
        eColorBurn = 8,
        eLinearBurn = 9,
        eDarkerColor = 10,
        eLighten = 11,
        eScreen = 12,
        eColorDodge = 13,
        eLinearDodge = 14,
        eLighterColor = 15,
        eSoftLight = 16,
        eHardLight = 17,
        eVividLight = 18,
        eLinearLight = 19,
        ePinLight = 20,
        eHardMix = 21,
        eDifference = 22,
        eExclusion = 23,
        eSubtract = 24,
        eDivide = 25,
        eHue = 26,
        eSaturation = 27,
        eColor = 28,
        eLuminosity = 29,
        eOverlay = 30,
        eBlendModeCount = 31,
    };

    // One layer's settings.
    struct LayerRecord {
        int32_t blendMode = 0;
        double alpha = 0.0;
    };

    ~FbxLayeredTexture() override;
    // Same class only: the texture copy, then the records (nothing more onto itself).
    FbxObject& Copy(const FbxObject& other) override;
    // Keeps the records in step with the texture sources of the root property.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    // False unless 0 <= index < record count and mode >= 0.
    bool SetTextureBlendMode(int32_t index, int32_t mode);
    bool GetTextureBlendMode(int32_t index, int32_t& mode) const;
    // False unless 0 <= index < record count and 0 <= alpha <= 1 (NaN fails).
    bool SetTextureAlpha(int32_t index, double alpha);
    bool GetTextureAlpha(int32_t index, double& alpha) const;
    // Removes record index and moves the later ones down; false (nothing changes) outside the records.
    bool RemoveLayerAt(int32_t index);
    // Sets the record count: n = 0 frees them, negative n fails, new records past the old capacity are zeroed.
    // False (nothing changes) when the storage cannot grow.
    bool ResizeLayers(int32_t count);
    int32_t GetLayerRecordCount() const { return mCount; }

    // Same texture sources in the same order with the same blend modes (alphas are not compared), then the
    // texture comparison.
    bool IsEqual(const FbxLayeredTexture& other) const;

protected:
    friend class FbxObject;
    FbxLayeredTexture(FbxManager* manager, const char* name);

private:
    LayerRecord* mRecords = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// The name FBX 6 texture layer elements write for a blend mode: 0 "Translucent" ... 30 "Overlay", 31 "MaxBlend";
// "Screen" (12) and "Hardlight" (17) carry a trailing tab, as files have them. Any other number gives "Normal".
// The readers look blend-mode texts up in the same table.
const char* BlendModeName(int32_t mode);
inline constexpr int32_t kBlendModeNameCount = 32;

// The sources of class FbxLayeredTexture (or derived) of a property, and the index-th of them (null out of range).
int32_t FbxGetSrcLayeredTextureCount(const FbxObjectProperty& property);
FbxLayeredTexture* FbxGetSrcLayeredTexture(const FbxObjectProperty& property, int32_t index);

} // namespace Tessarine::fbx
