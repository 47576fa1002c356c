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

class FbxAnimLayer : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxAnimLayer);

    FbxAnimLayer(FbxManager* manager, const char* name);
    ~FbxAnimLayer() override;
    void InitPropertyValues(bool force) override;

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
