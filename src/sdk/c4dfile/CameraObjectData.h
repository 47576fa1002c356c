#pragma once

// The class data of a camera object. Every camera setting lives in the
// owning object's `data` container; the class writes the defaults there and
// answers a few parameters that are never stored (fields of view, preset
// numbers, a focal-length text) by computing them from the stored ones,
// turning writes of them back into writes of the stored values.

#include "sdk/c4dfile/Element.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

// Camera parameter ids.
enum : int32_t {
    kCameraFocalLength = 500,
    kCameraStereoOff = 1001,
    kCameraApertureWidth = 1006,
    kCameraFieldOfView = 1008,
    kCameraTargetFlag = 1009,
    kCameraApertureWidthPreset = 1131,
    kCameraFocalLengthPreset = 1132,
    kCameraFocalLengthText = 1133,
    kCameraFNumberPreset = 1200,
    kCameraFNumber = 1201,
    kCameraExposureTime = 1211,
    kCameraExposurePreset = 1215,
    kCameraIso = 1231,
    kCameraIsoPreset = 1232,
    kCameraWhiteBalancePreset = 1310,
    kCameraWhiteBalance = 1311,
    kCameraStereoMode = 4200,
    kCameraStereoEyeSeparation = 4201,
    kCameraStereoFormula = 4202,
    kCameraStereoNear = 4204,
    kCameraStereoDistance = 4205,
    kCameraStereoFar = 4206,
    kCameraStereoScale = 4208,
    kCameraVerticalFieldOfView = 4600,
};

// The type of the target expression tag whose link decides the target flag.
constexpr int32_t kTargetExpressionTag = 5676;

// One preset table: codes and the values they stand for.
struct CameraPreset
{
    int32_t code;
    double value;
};

struct CameraPresetTable
{
    int32_t parameter; // the derived preset parameter
    int32_t storedId;  // where the value is stored
    double tolerance;
    const CameraPreset* presets;
    int32_t count;
};

// The preset table of a derived preset parameter; null for other ids.
const CameraPresetTable* FindCameraPresetTable(int32_t parameter);
// The first code whose value lies within the table's tolerance, else 0.
int32_t CameraPresetCodeOf(const CameraPresetTable& table, double stored);

class CameraObjectData : public NodeData
{
public:
    CameraObjectData() = default;
    ~CameraObjectData() override = default;

    void Write(HyperFile*) override {}
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return 0; }
    // False without an owner; otherwise writes every default into the
    // owner's container (overwriting what is there).
    bool Init() override;
    // The camera has no class data of its own in a file.
    bool ReadData(HyperFile*, int32_t, int32_t) override { return false; }
    bool Execute() override { return false; }
    int32_t GetStoredType() const override { return 5154; }

    // 1.0 without a document or active render data; 1.0 for render data
    // whose aspect mode (5033) is 1150; else 1 / the film aspect (6006).
    double RenderAspectFactor() const;

private:
    // Whether the owner carries a target expression tag that links to an
    // element (the condition under which the stored target flag counts).
    bool HasLinkedTarget() const;
    void RecomputeStereo(GeContainer& data) const;
};

} // namespace Tessarine::c4dfile
