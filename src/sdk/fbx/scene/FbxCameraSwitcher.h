#pragma once
// The attribute of a scene's camera-switcher node: the animatable "Camera Index" that selects the active camera
// and the list of camera names the index refers to, as files store them. The switcher does not resolve the
// index; readers fill the names and match them against nodes.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxCameraSwitcher : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxCameraSwitcher);

    ~FbxCameraSwitcher() override;

    // Same class only: the names are replaced by copies of the other's, after the name and property values.
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;
    int32_t GetAttributeType() const override;

    int32_t ReadCameraIndex() const;
    void WriteCameraIndex(int32_t index);

    // Appends a copy of the text (null counts as empty); false when the list cannot grow.
    bool AddCameraName(const char* name);
    // The name at the index; null for an index outside 0 .. count - 1.
    const char* GetCameraName(int32_t index) const;
    int32_t GetCameraNameCount() const;
    void ClearCameraNames();

    // "Camera Index": "Integer", default 1, animatable.
    FbxIntProperty CameraIndex;

protected:
    friend class FbxObject;
    FbxCameraSwitcher(FbxManager* manager, const char* name);

private:
    FbxDynArray<FbxText*> mCameraNames;
};

} // namespace Tessarine::fbx
