#pragma once

#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

// The node attribute of an empty transform, drawn as nothing or as a cross of a given size.
class FbxNull : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxNull);

    // "Look" words.
    enum ELook : int32_t { eNone, eCross };

    ~FbxNull() override;
    // Only for another null: "Size" and "Look" reset, then the object copy.
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // "Size" 100, "Look" cross.
    void Reset();
    static double GetSizeDefault() { return 100.0; }

    FbxDoubleProperty Size;
    FbxEnumProperty Look;

protected:
    friend class FbxObject;
    FbxNull(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
