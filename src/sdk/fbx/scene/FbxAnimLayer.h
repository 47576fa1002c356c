#pragma once
// One layer of an animation stack: groups the curve nodes of the layer (its members are its sources) and
// carries the layer's weight, switches, colour and blend modes.

#include <cstdint>

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxMediaClip.h"

namespace Tessarine::fbx {

using FbxULongLongProperty = FbxTypedProperty<uint64_t, kFbxUInt64Type>;

class FbxAnimCurveNode;

class FbxAnimLayer : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxAnimLayer);

    FbxAnimLayer(FbxManager* manager, const char* name);
    ~FbxAnimLayer() override;
    void InitPropertyValues(bool force) override;

    // "BlendMode": 0 additive, 1 override, 2 weighted mix.
    enum EBlendMode : int32_t { eBlendAdditive = 0, eBlendOverride = 1, eBlendOverridePassthrough = 2 };
    // "RotationAccumulationMode": 0 whole rotations (quaternions), 1 each Euler component.
    enum ERotationAccumulationMode : int32_t { eRotationByLayer = 0, eRotationByChannel = 1 };
    // "ScaleAccumulationMode": 0 multiplicative, 1 additive.
    enum EScaleAccumulationMode : int32_t { eScaleMultiply = 0, eScaleAdditive = 1 };
    // The pseudo-type of the bypass mask that stands for every basic type.
    static constexpr int32_t kBypassAllTypes = 24;

    // Every property back to its default.
    void Reset();
    // Bit type of "BlendModeBypass" set or cleared for 1 <= type <= 23; type 24 sets bits 0 to 23 (or clears the
    // mask); any other type changes nothing.
    void SetBlendModeBypass(int32_t type, bool enable);
    // Bit type for 1 <= type <= 23, false for any other type (24 included).
    bool GetBlendModeBypass(int32_t type) const;
    // A curve node typed after the property, connected as a source of this layer and of the property (which is
    // marked animated). Null for an invalid or non-animatable property, a layer outside any scene, or a failed
    // creation.
    FbxAnimCurveNode* CreateCurveNode(const FbxObjectProperty& property);
    // The curve nodes of the layer in connection order.
    int32_t GetCurveNodeCount() const;
    FbxAnimCurveNode* GetCurveNode(int32_t index) const;
    // The layer itself.
    virtual FbxAnimLayer* GetAnimLayer() { return this; }

    FbxDoubleProperty Weight;
    FbxBoolProperty Mute;
    FbxBoolProperty Solo;
    FbxBoolProperty Lock;
    FbxDouble3Property Color;
    FbxEnumProperty BlendMode;
    FbxEnumProperty RotationAccumulationMode;
    FbxEnumProperty ScaleAccumulationMode;
    FbxULongLongProperty BlendModeBypass;
};

} // namespace Tessarine::fbx
