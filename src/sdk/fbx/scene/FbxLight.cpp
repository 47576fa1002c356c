/*
 * Sets up a light's properties with their types, defaults and animatable flags, and keeps its
 * shadow texture as a connection instead of a property. InitPropertyValues extends the node
 * attribute's own set and hands its force argument to every property it initialises. The shadow
 * texture methods share only the root property: one connects an object there, the other finds the
 * first source of the texture class.
 */
#include "sdk/fbx/scene/FbxLight.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxLight, Light);

FbxLight::FbxLight(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxLight::~FbxLight() = default;

void FbxLight::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    const FbxValueType& enumType = FbxDataTypeHandle(FbxDataTypeIndex::Enum);
    const FbxValueType& boolType = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    const FbxValueType& numberType = FbxDataTypeHandle(FbxDataTypeIndex::Number);
    const FbxValueType& colorType = FbxDataTypeHandle(FbxDataTypeIndex::Color);
    const FbxValueType& floatType = FbxDataTypeHandle(FbxDataTypeIndex::Float);
    // Passed for the colours, numbers and barn door angles. The enums, the file name and the
    // switches go without it, except EnableBarnDoor, which is animatable.
    const uint32_t anim = kFbxPropertyAnimatableFlag;
    // The default of all three enums is their first word: "Point Light", "None" and "Rectangle".
    const int32_t zeroIndex = 0;
    const bool yes = true;
    const bool no = false;
    const double white[3] = {1.0, 1.0, 1.0};
    const double black[3] = {0.0, 0.0, 0.0};
    const double zero = 0.0;
    const double intensity = 100.0;
    const double outerAngle = 45.0;
    const double fog = 50.0;
    // Defaults are handed over by address next to a data type, so this one is a float to suit the
    // Float type, while the Number properties take doubles.
    const float barnDoor = 20.0f;
    const FbxText empty;

    // The position of a word is the number stored for it, so 2 means "Spot Light". Inserting or
    // reordering words would change what stored values mean.
    static const char* const kTypeWords[] = {"Point Light", "Infinite Light", "Spot Light", "Area Light",
                                             "Volume Light"};
    static const char* const kDecayWords[] = {"None", "Linear", "Quadratic", "Cubic"};
    static const char* const kShapeWords[] = {"Rectangle", "Sphere"};

    LightType.StaticInit(this, "LightType", enumType, &zeroIndex, force);
    // The word count is written by hand here and for the two other enums; it has to change with
    // its array, or words are lost or read past the end.
    FbxAddEnumWords(LightType, kTypeWords, 5);
    CastLightOnObject.StaticInit(this, "CastLightOnObject", boolType, &yes, force);
    DrawVolumetricLight.StaticInit(this, "DrawVolumetricLight", boolType, &yes, force);
    DrawGroundProjection.StaticInit(this, "DrawGroundProjection", boolType, &yes, force);
    DrawFrontFacingVolumetricLight.StaticInit(this, "DrawFrontFacingVolumetricLight", boolType, &no, force);
    Color.StaticInit(this, "Color", colorType, white, force, anim);
    Intensity.StaticInit(this, "Intensity", numberType, &intensity, force, anim);
    InnerAngle.StaticInit(this, "InnerAngle", numberType, &zero, force, anim);
    OuterAngle.StaticInit(this, "OuterAngle", numberType, &outerAngle, force, anim);
    Fog.StaticInit(this, "Fog", numberType, &fog, force, anim);
    DecayType.StaticInit(this, "DecayType", enumType, &zeroIndex, force);
    FbxAddEnumWords(DecayType, kDecayWords, 4);
    DecayStart.StaticInit(this, "DecayStart", numberType, &zero, force, anim);
    FileName.StaticInit(this, "FileName", FbxDataTypeHandle(FbxDataTypeIndex::KString), &empty, force);
    EnableNearAttenuation.StaticInit(this, "EnableNearAttenuation", boolType, &no, force);
    NearAttenuationStart.StaticInit(this, "NearAttenuationStart", numberType, &zero, force, anim);
    NearAttenuationEnd.StaticInit(this, "NearAttenuationEnd", numberType, &zero, force, anim);
    EnableFarAttenuation.StaticInit(this, "EnableFarAttenuation", boolType, &no, force);
    FarAttenuationStart.StaticInit(this, "FarAttenuationStart", numberType, &zero, force, anim);
    FarAttenuationEnd.StaticInit(this, "FarAttenuationEnd", numberType, &zero, force, anim);
    CastShadows.StaticInit(this, "CastShadows", boolType, &no, force);
    ShadowColor.StaticInit(this, "ShadowColor", colorType, black, force, anim);
    AreaLightShape.StaticInit(this, "AreaLightShape", enumType, &zeroIndex, force);
    FbxAddEnumWords(AreaLightShape, kShapeWords, 2);
    // The two arrays run in parallel: index 2 pairs TopBarnDoor with the name "TopBarnDoor". The
    // default of 20 lies within the bounds of -90 to 90 used in the loop.
    FbxFloatProperty* const doors[] = {&LeftBarnDoor, &RightBarnDoor, &TopBarnDoor, &BottomBarnDoor};
    static const char* const kDoorNames[] = {"LeftBarnDoor", "RightBarnDoor", "TopBarnDoor", "BottomBarnDoor"};
    for (int i = 0; i < 4; ++i) {
        doors[i]->StaticInit(this, kDoorNames[i], floatType, &barnDoor, force, anim);
        // Instances see the bounds of the class template; only a table without them gets its own.
        if (!doors[i]->HasLowerBound() || !doors[i]->HasUpperBound()) doors[i]->SetBounds(-90.0, 90.0);
    }
    EnableBarnDoor.StaticInit(this, "EnableBarnDoor", boolType, &no, force, anim);
}

void FbxLight::GetTypeFlags(FbxStringList& out) const { out.Add("Light"); }

int32_t FbxLight::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Light); }

// No property records the texture; the connection is its only trace, and ReadShadowTexture has to
// find it again by class. A null texture is refused and leaves existing connections as they are.
bool FbxLight::WriteShadowTexture(FbxObject* texture)
{
    if (texture == nullptr) return false;
    return RootProperty().ConnectSrcObject(texture);
}

FbxObject* FbxLight::ReadShadowTexture() const
{
    const FbxClassHandle textureClass = FbxRegisteredClassId(FbxClassRow::Texture);
    // If the texture class is not registered there is nothing to match, so the answer is null
    // before a query is built on an invalid id.
    if (!textureClass.IsValid()) return nullptr;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, textureClass);
    // Checked so that index 0 is only asked for when a match exists; with several textures
    // connected, the first is returned.
    if (RootProperty().GetSrcObjectCountMatching(query) <= 0) return nullptr;
    return RootProperty().GetSrcObjectMatching(query, 0);
}

} // namespace Tessarine::fbx
