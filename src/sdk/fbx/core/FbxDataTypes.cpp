/*
 * Supplies the constant tables of data-type names and the process-wide handles that go with them.
 * A FbxDataTypeIndex value selects both a row of the main table and the handle at the same
 * position, so enumeration, rows and handles must keep one order. The tables never change, while
 * the handles are given out by reference for other code to fill and clear. Registering types and
 * resolving older names are left to the callers.
 */
#include "sdk/fbx/core/FbxDataTypes.h"

#include "sdk/fbx/core/FbxValueType.h"

#include <cstddef>

namespace Tessarine::fbx {

namespace {

// Rows must stand in the order of FbxDataTypeIndex. Position and code are separate numbers: "Bool"
// is at index 8 with code 9. Codes also repeat, as "Vector" and "Color" both have 14, so a code
// does not identify a row.
const FbxDataTypeRow kDataTypeRows[] = {
        {"Byte", 1},
        {"UByte", 2},
        {"Short", 3},
        {"UShort", 4},
        {"UInteger", 5},
        {"LongLong", 6},
        {"ULongLong", 7},
        {"HalfFloat", 8},
        {"Bool", 9},
        {"Integer", 10},
        {"Float", 11},
        {"Number", 12},
        {"Vector2", 13},
        {"Vector", 14},
        {"Vector4", 15},
        {"Matrix", 16},
        {"Enum", 17},
        {"stringlist", -17},
        {"Time", 19},
        {"TimeCode", 14},
        {"Reference", 20},
        {"KString", 18},
        {"charptr", 18},
        {"Action", 9},
        {"event", 0},
        {"Compound", 0},
        {"Blob", 21},
        {"Distance", 22},
        {"DateTime", 23},
        {"Color", 14},
        {"ColorAndAlpha", 15},
        {"object", 20},
        {"ReferenceProperty", 20},
        {"Real", 12},
        {"Translation", 14},
        {"Rotation", 14},
        {"Scaling", 14},
        {"Quaternion", 15},
        {"Lcl Translation", 14},
        {"Lcl Rotation", 14},
        {"Lcl Scaling", 14},
        {"Lcl Quaternion", 15},
        {"Matrix Transformation", 16},
        {"Matrix Translation", 16},
        {"Matrix Rotation", 16},
        {"Matrix Scaling", 16},
        {"Emissive", 14},
        {"EmissiveFactor", 12},
        {"Ambient", 14},
        {"AmbientFactor", 12},
        {"Diffuse", 14},
        {"DiffuseFactor", 12},
        {"NormalMap", 14},
        {"Bump", 12},
        {"Transparent", 14},
        {"TransparencyFactor", 12},
        {"Specular", 14},
        {"SpecularFactor", 12},
        {"Shininess", 12},
        {"Reflection", 14},
        {"ReflectionFactor", 12},
        {"Displacement", 14},
        {"VectorDisplacement", 14},
        {"Unknown Factor", 12},
        {"Unknown texture", 14},
        {"Url", 18},
        {"XRefUrl", 18},
        {"LayerElementUndefined", 0},
        {"LayerElementNormal", 15},
        {"LayerElementBinormal", 15},
        {"LayerElementTangent", 15},
        {"LayerElementMaterial", 20},
        {"LayerElementTexture", 20},
        {"LayerElementPolygonGroup", 10},
        {"LayerElementUV", 13},
        {"LayerElementVertexColor", 15},
        {"LayerElementSmoothing", 10},
        {"LayerElementCrease", 12},
        {"LayerElementHole", 9},
        {"LayerElementUserData", 20},
        {"LayerElementVisibility", 9},
        {"Intensity", 12},
        {"Cone angle", 12},
        {"Fog", 12},
        {"Shape", 12},
        {"FieldOfView", 12},
        {"FieldOfViewX", 12},
        {"FieldOfViewY", 12},
        {"OpticalCenterX", 12},
        {"OpticalCenterY", 12},
        {"Roll", 12},
        {"Camera Index", 10},
        {"TimeWarp", 12},
        {"Visibility", 12},
        {"Visibility Inheritance", 9},
        {"Translation UV", 14},
        {"Scaling UV", 14},
        {"TextureRotation", 14},
        {"HSB", 14},
        {"Orientation", 14},
        {"Look at", 14},
        {"Occlusion", 12},
        {"Weight", 12},
        {"IK Reach Translation", 12},
        {"IK Reach Rotation", 12},
        {"Presets", 17},
        {"Statistics", 18},
        {"Units", 18},
        {"Warning", 18},
        {"Web", 18},
        {"TextLine", 18},
        {"Alias", 17},
};

// Catches a row added without its enumerator, or the reverse. Two swapped rows still compile and
// would pair names with the wrong handles.
static_assert(sizeof(kDataTypeRows) / sizeof(kDataTypeRows[0]) == static_cast<size_t>(FbxDataTypeIndex::Count));

// Every name on the right must be spelled exactly as in the rows above. "double" leads to "Number"
// and so to code 12. Some pairs, such as "bool" and "Bool", differ only in case.
const FbxDataTypeAlias kDataTypeAliases[] = {
        {"bool", "Bool"},        {"int", "Integer"},        {"ColorRGB", "Color"},   {"ColorRGBA", "ColorAndAlpha"},
        {"KTime", "Time"},       {"KTimeCode", "TimeCode"}, {"enum", "Enum"},        {"double", "Number"},
        {"Vector2D", "Vector2"}, {"Vector3D", "Vector"},    {"Vector4D", "Vector4"}, {"float", "Float"},
        {"matrix4x4", "Matrix"},
};

// One handle for each enumerator, in the same order; the array size follows the enumeration by
// itself.
FbxValueType gDataTypeHandles[FbxDataTypeCount];
FbxValueType gUndefinedHandle;

} // namespace

// No length is returned; callers stop at FbxDataTypeCount.
const FbxDataTypeRow* FbxDataTypeRows() { return kDataTypeRows; }

const FbxDataTypeAlias* FbxDataTypeAliases(int& count)
{
    count = static_cast<int>(sizeof(kDataTypeAliases) / sizeof(kDataTypeAliases[0]));
    return kDataTypeAliases;
}

// The index is not checked, so it must be a real type: Alias is the last valid value, and Count
// lies one past the array. The reference leads to the shared handle itself, so an assignment
// through it is seen by every user.
FbxValueType& FbxDataTypeHandle(FbxDataTypeIndex index) { return gDataTypeHandles[static_cast<int>(index)]; }

FbxValueType& FbxUndefinedDataTypeHandle() { return gUndefinedHandle; }

} // namespace Tessarine::fbx
