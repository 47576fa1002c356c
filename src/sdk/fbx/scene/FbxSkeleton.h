#pragma once

#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// The node attribute that makes a node a bone: a root, a limb, a limb node or an effector. The limb-node colour
// is the node attribute's "Color"; its property flag 64 is set for every kind but limbs and limb nodes.
class FbxSkeleton : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxSkeleton);

    enum EType : int32_t { eRoot, eLimb, eLimbNode, eEffector };
    // The flag of "Color" that marks a kind other than limb and limb node.
    static constexpr uint32_t kNotLimbColorFlag = 64;

    ~FbxSkeleton() override;
    // Only for another skeleton: the object copy, then the kind, limb length, colour and markers of the source.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // "Root", "Limb", "LimbNode", "Root" for kinds 0 to 3; empty for any other.
    const char* GetTypeName() const override;
    // Limb and limb node: "Skeleton"; root and effector: "Null", "Skeleton", "Root"; other kinds none.
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // Any integer is stored; flag 64 of "Color" follows the kind.
    void SetKind(int32_t kind);
    int32_t Kind() const { return mKind; }
    bool IsKindSet() const { return mKindSet; }

    // Only for limbs and limb nodes (false otherwise, nothing written): red, green, blue into "Color".
    bool WriteLimbNodeColor(const FbxRgbaValue& color);
    // "Color" with alpha 1.
    FbxRgbaValue ReadLimbNodeColor() const;
    bool IsLimbNodeColorSet() const { return mColorSet; }
    bool IsLimbLengthCopied() const { return mLimbLengthCopied; }
    bool IsCopied() const { return mCopied; }

    // False without a node; true when the first node has no parent or its parent carries no skeleton.
    bool IsSkeletonRoot() const;

    // Kind 0 and the markers cleared; with defaults also "Color", its flag 64, "Size" and "LimbLength".
    void Reset(bool withDefaults);
    void ResetAll() { Reset(true); }

    static int32_t GetKindDefault() { return eRoot; }
    static double GetLimbLengthDefault() { return 1.0; }
    static double GetSizeDefault() { return 100.0; }
    static FbxRgbaValue GetLimbNodeColorDefault() { return FbxRgbaValue{0.8, 0.8, 0.8, 1.0}; }

    FbxDoubleProperty Size;
    FbxDoubleProperty LimbLength; // hidden (flag 32)

protected:
    friend class FbxObject;
    FbxSkeleton(FbxManager* manager, const char* name);

private:
    void UpdateColorFlag();

    int32_t mKind = eRoot;
    bool mLimbLengthCopied = false;
    bool mCopied = false;
    bool mColorSet = false;
    bool mKindSet = false;
};

} // namespace Tessarine::fbx
