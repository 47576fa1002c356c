#pragma once
// Property creation shared by the document classes: create-or-find a property below a parent, and when it is new
// (or the caller forces it) set its flags and write its default. The always-set flag 1 is set in every case.

#include <cstdint>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

template <typename WriteDefault>
FbxObjectProperty FbxSceneInitProperty(const FbxObjectProperty& parent, FbxDataTypeIndex type, const char* name,
                                       bool force, uint32_t flags, WriteDefault writeDefault, bool staticFlag = true)
{
    bool found = false;
    FbxObjectProperty property =
            FbxObjectProperty::CreateChild(parent, FbxDataTypeHandle(type), name, nullptr, true, &found);
    if (!property.IsValid()) return property;
    if (!found || force) {
        if (flags != 0) property.ModifyFlag(flags, true);
        writeDefault(property);
    }
    if (staticFlag) property.ModifyFlag(1u, true);
    return property;
}

inline void FbxSceneNoDefault(FbxObjectProperty&) {}

} // namespace Tessarine::fbx
