#pragma once

#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// The node attribute of a motion-capture or rigging marker: standard, optical (with an occlusion value) or an
// FK/IK effector (with IK reach and pull values). The kind-specific properties exist only while the marker has
// that kind.
class FbxMarker : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxMarker);

    enum EType : int32_t { eStandard, eOptical, eEffectorFK, eEffectorIK };
    // "Look" words.
    enum ELook : int32_t { eCube, eHardCross, eLightCross, eSphere, eCapsule, eBox, eBone, eCircle, eSquare, eStick };

    ~FbxMarker() override;
    // Only for another marker: the object copy, then the source's kind (no property is created or destroyed).
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    // "Marker", "OpticalMarker", "FKEffector", "IKEffector"; "Marker" for any other kind.
    const char* GetTypeName() const override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // Destroys the current kind's properties and creates the new kind's (animatable, 0); the same kind changes
    // nothing; any integer is stored.
    void SetMarkerType(int32_t kind);
    int32_t GetMarkerType() const { return mKind; }

    // Optical markers only: other kinds read 0 and write nothing.
    double ReadOcclusion() const;
    void WriteOcclusion(double value);
    // IK effectors only.
    double ReadIKReachTranslation() const;
    void WriteIKReachTranslation(double value);
    double ReadIKReachRotation() const;
    void WriteIKReachRotation(double value);
    double ReadIKPull() const;
    void WriteIKPull(double value);
    double ReadIKPullHips() const;
    void WriteIKPullHips(double value);

    // The property of that name, or an invalid handle, whatever the kind.
    FbxObjectProperty GetOcclusionProperty() const;
    FbxObjectProperty GetIKReachTranslationProperty() const;
    FbxObjectProperty GetIKReachRotationProperty() const;
    FbxObjectProperty GetIKPullProperty() const;
    FbxObjectProperty GetIKPullHipsProperty() const;

    // "Color" with alpha 1; the write stores red, green and blue.
    FbxRgbaValue ReadDefaultColor() const;
    void WriteDefaultColor(const FbxRgbaValue& color);

    // Every property back to the class default, "Color" red, kind 0 (kind-specific properties stay).
    void Reset();

    FbxEnumProperty Look;
    FbxBoolProperty DrawLink;
    FbxDoubleProperty Size;
    FbxBoolProperty ShowLabel;
    FbxDouble3Property IKPivot;

protected:
    friend class FbxObject;
    FbxMarker(FbxManager* manager, const char* name);

private:
    double ReadKindValue(int32_t kind, const char* name) const;
    void WriteKindValue(int32_t kind, const char* name, double value);

    int32_t mKind = eStandard;
};

} // namespace Tessarine::fbx
