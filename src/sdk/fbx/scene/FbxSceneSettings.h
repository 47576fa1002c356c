#pragma once
// The two settings records a scene owns beside its objects: lights (ambient colour, fog, shadows and shadow planes)
// and cameras (default camera, viewing mode, the seven producer cameras and an optional camera switcher). Neither is
// an FBX object: no class record, no properties.

#include <cstdint>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"

namespace Tessarine::fbx {

class FbxManager;
class FbxObject;
class FbxCamera;
class FbxCameraSwitcher;

// A shadow plane, copied byte-wise.
struct FbxShadowPlane {
    int32_t enabled = 1;
    FbxVec4d origin{0.0, 0.0, 0.0, 0.0};
    FbxVec4d normal{0.0, 1.0, 0.0, 0.0};
};

// Growable array of shadow planes.
class FbxShadowPlaneArray {
public:
    FbxShadowPlaneArray() = default;
    FbxShadowPlaneArray(const FbxShadowPlaneArray&) = delete;
    FbxShadowPlaneArray& operator=(const FbxShadowPlaneArray&) = delete;
    ~FbxShadowPlaneArray();

    // Inserts a copy at the position clamped to the count; -1 for a negative position or a failed growth.
    int32_t InsertAt(int32_t position, const FbxShadowPlane& plane);
    // Count and capacity become exactly n, new records zero-filled; 0 frees the storage. False on failure.
    bool Resize(int32_t n);
    int32_t GetCount() const { return mCount; }
    FbxShadowPlane* At(int32_t index) { return mData + index; }
    const FbxShadowPlane* At(int32_t index) const { return mData + index; }

private:
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    FbxShadowPlane* mData = nullptr;
};

class FbxSceneLightSettings {
public:
    FbxSceneLightSettings();
    FbxSceneLightSettings(const FbxSceneLightSettings&) = delete;
    FbxSceneLightSettings& operator=(const FbxSceneLightSettings& other);
    ~FbxSceneLightSettings();

    void SetAmbientColor(const FbxRgbaValue& color);
    FbxRgbaValue GetAmbientColor() const;
    void SetFogEnable(bool enable);
    bool GetFogEnable() const;
    void SetFogColor(const FbxRgbaValue& color);
    FbxRgbaValue GetFogColor() const;
    void SetFogMode(int32_t mode);
    int32_t GetFogMode() const;
    void SetFogDensity(double density);
    double GetFogDensity() const;
    // Above the fog end: the fog end; otherwise negative values become 0.
    void SetFogStart(double start);
    double GetFogStart() const;
    // Below the fog start: the fog start.
    void SetFogEnd(double end);
    double GetFogEnd() const;
    void SetShadowEnable(bool enable);
    bool GetShadowEnable() const;
    // Clamped to [0, 300].
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const;

    int32_t GetShadowPlaneCount() const;
    // Null with code 4 for an index outside the array (the state is cleared first).
    FbxShadowPlane* GetShadowPlane(int32_t index, FbxErrorState* status = nullptr);
    int32_t AddShadowPlane(const FbxShadowPlane& plane);
    void RemoveAllShadowPlanes();

    void Reset();

private:
    struct Data;
    static Data* NewData();
    void FreeData();

    Data* mData = nullptr;
};

class FbxSceneCameraSettings {
public:
    enum ProducerRole { Perspective, Front, Back, Left, Right, Top, Bottom, ProducerCount };

    // Stores the scene and creates the producer cameras with the manager.
    FbxSceneCameraSettings(FbxManager* manager, FbxObject* scene);
    FbxSceneCameraSettings(const FbxSceneCameraSettings&) = delete;
    FbxSceneCameraSettings& operator=(const FbxSceneCameraSettings& other);
    ~FbxSceneCameraSettings();

    const char* GetDefaultCamera() const;
    // Code 3 for a null or empty name, code 1 "Unable to find specified camera" for an unknown one.
    bool SetDefaultCamera(const char* name, FbxErrorState* status = nullptr);
    int32_t GetDefaultViewingMode() const;
    void SetDefaultViewingMode(int32_t mode);

    FbxCamera* ProducerPerspective() const { return mProducers[Perspective]; }
    FbxCamera* ProducerFront() const { return mProducers[Front]; }
    FbxCamera* ProducerBack() const { return mProducers[Back]; }
    FbxCamera* ProducerLeft() const { return mProducers[Left]; }
    FbxCamera* ProducerRight() const { return mProducers[Right]; }
    FbxCamera* ProducerTop() const { return mProducers[Top]; }
    FbxCamera* ProducerBottom() const { return mProducers[Bottom]; }
    bool IsProducerCamera(const FbxCamera* camera) const;

    FbxCameraSwitcher* GetCameraSwitcher() const { return mSwitcher; }
    // The node of the current switcher, when it has one, is destroyed first.
    void SetCameraSwitcher(FbxCameraSwitcher* switcher);

    bool CopyProducerCamera(const char* producerName, const FbxCamera* camera);
    void ResetProducerCameras();
    static void SetupProducerCamera(FbxCamera* camera, int32_t projection, const FbxVec4d& position,
                                    const FbxVec4d& up);

    // The first node source of the object, from the start index, named exactly name; null when none.
    static FbxObject* FindSrcNodeByName(const FbxObject* object, const char* name, int32_t startIndex = 0);

private:
    void CreateProducerCameras(FbxManager* manager);
    void DestroyProducerCameras();

    FbxObject* mScene = nullptr;
    FbxText mDefaultCamera;
    int32_t mDefaultViewingMode = 0;
    FbxCamera* mProducers[ProducerCount] = {};
    FbxCameraSwitcher* mSwitcher = nullptr;
};

} // namespace Tessarine::fbx
