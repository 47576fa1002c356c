#include "sdk/fbx/scene/FbxAnimLayer.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxAnimLayer, AnimLayer);

FbxAnimLayer::FbxAnimLayer(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxAnimLayer::~FbxAnimLayer() = default;

void FbxAnimLayer::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    const double weight = 100.0;
    const bool no = false;
    const double color[3] = {0.8, 0.8, 0.8};
    const int32_t first = 0;
    const uint64_t noBypass = 0;
    Weight.StaticInit(this, "Weight", FbxDataTypeHandle(FbxDataTypeIndex::Number), &weight, force, 2);
    Mute.StaticInit(this, "Mute", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Solo.StaticInit(this, "Solo", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Lock.StaticInit(this, "Lock", FbxDataTypeHandle(FbxDataTypeIndex::Bool), &no, force);
    Color.StaticInit(this, "Color", FbxDataTypeHandle(FbxDataTypeIndex::Color), color, force);
    BlendMode.StaticInit(this, "BlendMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &first, force);
    RotationAccumulationMode.StaticInit(this, "RotationAccumulationMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum),
                                        &first, force);
    ScaleAccumulationMode.StaticInit(this, "ScaleAccumulationMode", FbxDataTypeHandle(FbxDataTypeIndex::Enum), &first,
                                     force);
    BlendModeBypass.StaticInit(this, "BlendModeBypass", FbxDataTypeHandle(FbxDataTypeIndex::ULongLong), &noBypass,
                               force);
}

} // namespace Tessarine::fbx
