#pragma once
// The named data types of the process: the 112 types the first manager registers, in registration order, with
// their basic type codes; the older names that still resolve to them; and the module-wide handle of each type,
// invalid before the registration and after the last manager clears it.

#include <cstdint>

namespace Tessarine::fbx {

class FbxValueType;

struct FbxDataTypeRow {
    const char* name;
    int32_t basicType;
};

// Registration order: a type's position is its index in the manager's data-type list.
enum class FbxDataTypeIndex : int {
    Byte,
    UByte,
    Short,
    UShort,
    UInteger,
    LongLong,
    ULongLong,
    HalfFloat,
    Bool,
    Integer,
    Float,
    Number,
    Vector2,
    Vector,
    Vector4,
    Matrix,
    Enum,
    Stringlist,
    Time,
    TimeCode,
    Reference,
    KString,
    Charptr,
    Action,
    Event,
    Compound,
    Blob,
    Distance,
    DateTime,
    Color,
    ColorAndAlpha,
    Object,
    ReferenceProperty,
    Real,
    Translation,
    Rotation,
    Scaling,
    Quaternion,
    LclTranslation,
    LclRotation,
    LclScaling,
    LclQuaternion,
    MatrixTransformation,
    MatrixTranslation,
    MatrixRotation,
    MatrixScaling,
    Emissive,
    EmissiveFactor,
    Ambient,
    AmbientFactor,
    Diffuse,
    DiffuseFactor,
    NormalMap,
    Bump,
    Transparent,
    TransparencyFactor,
    Specular,
    SpecularFactor,
    Shininess,
    Reflection,
    ReflectionFactor,
    Displacement,
    VectorDisplacement,
    UnknownFactor,
    UnknownTexture,
    Url,
    XRefUrl,
    LayerElementUndefined,
    LayerElementNormal,
    LayerElementBinormal,
    LayerElementTangent,
    LayerElementMaterial,
    LayerElementTexture,
    LayerElementPolygonGroup,
    LayerElementUV,
    LayerElementVertexColor,
    LayerElementSmoothing,
    LayerElementCrease,
    LayerElementHole,
    LayerElementUserData,
    LayerElementVisibility,
    Intensity,
    ConeAngle,
    Fog,
    Shape,
    FieldOfView,
    FieldOfViewX,
    FieldOfViewY,
    OpticalCenterX,
    OpticalCenterY,
    Roll,
    CameraIndex,
    TimeWarp,
    Visibility,
    VisibilityInheritance,
    TranslationUV,
    ScalingUV,
    TextureRotation,
    HSB,
    Orientation,
    LookAt,
    Occlusion,
    Weight,
    IKReachTranslation,
    IKReachRotation,
    Presets,
    Statistics,
    Units,
    Warning,
    Web,
    TextLine,
    Alias,
    Count
};

inline constexpr int FbxDataTypeCount = static_cast<int>(FbxDataTypeIndex::Count);

// The registration table, FbxDataTypeCount rows.
const FbxDataTypeRow* FbxDataTypeRows();

// An older name and the registered name it stands for.
struct FbxDataTypeAlias {
    const char* oldName;
    const char* name;
};
// The older names, compared letter for letter with case; the count through the out value.
const FbxDataTypeAlias* FbxDataTypeAliases(int& count);

// The module-wide handle of a registered type (invalid while no manager has registered the types) and the
// handle of the undefined type (basic type 0).
FbxValueType& FbxDataTypeHandle(FbxDataTypeIndex index);
FbxValueType& FbxUndefinedDataTypeHandle();

} // namespace Tessarine::fbx
