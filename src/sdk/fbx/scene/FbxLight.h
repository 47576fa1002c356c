#pragma once

#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// The node attribute that makes a node a light source. Everything a light is lives in its properties, which are
// the fields files store for a light; the declaration order below is the order writers output them in.
class FbxLight : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxLight);

    // "LightType" words.
    enum EType : int32_t { ePoint, eDirectional, eSpot, eArea, eVolume };
    // "DecayType" words.
    enum EDecayType : int32_t { eNone, eLinear, eQuadratic, eCubic };
    // "AreaLightShape" words.
    enum EAreaLightShape : int32_t { eRectangle, eSphere };

    ~FbxLight() override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // Connects the object as a source of the light (earlier ones stay); false for null or a refused connection.
    bool WriteShadowTexture(FbxObject* texture);
    // The first source of the light that is a texture (FbxTexture or derived); null when there is none.
    FbxObject* ReadShadowTexture() const;

    // "Color" is the node attribute's member, declared again here with the light's default and flags.
    FbxEnumProperty LightType;
    FbxBoolProperty CastLightOnObject;
    FbxBoolProperty DrawVolumetricLight;
    FbxBoolProperty DrawGroundProjection;
    FbxBoolProperty DrawFrontFacingVolumetricLight;
    FbxDoubleProperty Intensity;
    FbxDoubleProperty InnerAngle; // degrees
    FbxDoubleProperty OuterAngle; // degrees
    FbxDoubleProperty Fog;
    FbxEnumProperty DecayType;
    FbxDoubleProperty DecayStart;
    FbxTextProperty FileName;
    FbxBoolProperty EnableNearAttenuation;
    FbxDoubleProperty NearAttenuationStart;
    FbxDoubleProperty NearAttenuationEnd;
    FbxBoolProperty EnableFarAttenuation;
    FbxDoubleProperty FarAttenuationStart;
    FbxDoubleProperty FarAttenuationEnd;
    FbxBoolProperty CastShadows;
    FbxDouble3Property ShadowColor;
    FbxEnumProperty AreaLightShape;
    FbxFloatProperty LeftBarnDoor; // degrees, bounds -90 .. 90 (stored, not applied)
    FbxFloatProperty RightBarnDoor;
    FbxFloatProperty TopBarnDoor;
    FbxFloatProperty BottomBarnDoor;
    FbxBoolProperty EnableBarnDoor;

protected:
    friend class FbxObject;
    FbxLight(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
