#pragma once
// Bridges between legacy curves (bare KFCurve kernels, as older files and the legacy channel tree hold them) and the
// animation curves and curve nodes of the scene model, and the animation queries of objects and properties.

#include <cstdint>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxObject;
class FbxObjectProperty;
class FbxScene;
class KFCurve;

// A handle on either a bare kernel or an FbxAnimCurve (kind true). An empty handle answers constant extrapolation,
// counts 0, default value 0 and no keys.
class FbxLegacyCurveRef {
public:
    FbxLegacyCurveRef() = default;
    explicit FbxLegacyCurveRef(KFCurve* curve) { Construct(curve); }

    void Construct(KFCurve* curve);
    // Keeps the object only when it is an FbxAnimCurve; else the handle stays empty.
    void ConstructFromAnimCurve(FbxObject* object);
    void Reset();

    bool IsEmpty() const { return mCurve == nullptr; }
    bool IsAnimCurve() const { return mIsAnimCurve; }
    // The kernel behind the handle (the animation curve's own kernel for kind true); null when none.
    KFCurve* GetKernel() const;

    int32_t GetBeforeExtrapolationMode() const;
    int32_t GetBeforeExtrapolationCount() const;
    int32_t GetAfterExtrapolationMode() const;
    int32_t GetAfterExtrapolationCount() const;
    float GetDefaultValue() const;
    int32_t GetKeyCount() const;
    // Animation-curve handles only: the kernel becomes the curve's key store (the former one is destroyed unless it
    // is the same kernel).
    void SetKeyStore(KFCurve* kernel);

private:
    void* mCurve = nullptr;
    bool mIsAnimCurve = false;
};

// The legacy curve's keys, default value and extrapolation into the animation curve (its former keys go). False
// for a null argument or a curve without kernel.
bool CopyLegacyCurve(FbxAnimCurve* curve, const KFCurve* legacy);

// For every animation layer of the scene: when the source property has a curve node there, the target property's
// curve node in that layer (made when missing) gets every curve of each of the source node's channels on the
// channel of the same index (the curves are shared). Nothing for a null scene or invalid properties.
void CopyPropertyAnimation(FbxObjectProperty& target, const FbxObjectProperty& source, FbxScene* scene);

// Whether an animatable property of the object has, in any layer, a curve node whose curve holds a key.
bool HasAnimatedProperty(const FbxObject* object);

// Whether the object's property of that name (case-sensitive, animatable) has a first curve-node source whose channel
// of that name (channel 0 for a null or empty name) has a first curve with a key. False for a null object or
// property name.
bool IsChannelAnimated(const FbxObject* object, const char* propertyName, const char* channelName);

} // namespace Tessarine::fbx
