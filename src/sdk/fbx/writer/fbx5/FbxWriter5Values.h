#pragma once
// Small readers of object properties by name for the FBX 5 record writers: a missing property reads as the
// given default, so a record always has its fields.

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"

#include <cstdint>

namespace Tessarine::fbx {

inline double Fbx5Double(const FbxObject& object, const char* name, double fallback = 0.0)
{
    const FbxObjectProperty property = object.FindProperty(name);
    return property.IsValid() ? property.GetDouble() : fallback;
}

inline int32_t Fbx5Int(const FbxObject& object, const char* name, int32_t fallback = 0)
{
    const FbxObjectProperty property = object.FindProperty(name);
    return property.IsValid() ? property.GetInt() : fallback;
}

inline bool Fbx5Bool(const FbxObject& object, const char* name, bool fallback = false)
{
    const FbxObjectProperty property = object.FindProperty(name);
    return property.IsValid() ? property.GetBool() : fallback;
}

// x, y, z of a three-double property; the fallback when it is missing.
inline void Fbx5Double3(const FbxObject& object, const char* name, double out[3], double fallback = 0.0)
{
    const FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) {
        property.GetDouble3(out);
        return;
    }
    out[0] = out[1] = out[2] = fallback;
}

// FBX 5 records hold their booleans as the ints 0 and 1.
inline void Fbx5WriteIntBool(FbxFieldFile& file, bool value) { file.FieldWriteInt(value ? 1 : 0); }

inline void Fbx5WriteIntBoolField(FbxFieldFile& file, const char* name, bool value)
{
    file.FieldWriteIntField(name, value ? 1 : 0);
}

} // namespace Tessarine::fbx
