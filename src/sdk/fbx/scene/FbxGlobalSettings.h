#pragma once
// The scene-wide conventions every scene carries in one "FbxGlobalSettings" object: coordinate axes, length unit,
// ambient colour, default camera, time mode, protocol and snapping, the timeline span, a custom frame rate and a
// list of named time markers. Everything is kept in named properties so readers and writers see it as data.

#include <cstdint>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"

namespace Tessarine::fbx {

// The six integers of a coordinate-axis convention (axes 0 X, 1 Y, 2 Z; signs +1 or -1), as the settings store
// them; FbxAxisConvention gives them their comparisons and conversions. The default is the module's default
// convention (Y up, front Z, X first, all positive).
struct FbxAxisConventionValues {
    int32_t upAxis = 1;
    int32_t upSign = 1;
    int32_t frontAxis = 2;
    int32_t frontSign = 1;
    int32_t coordAxis = 0;
    int32_t coordSign = 1;
    bool operator==(const FbxAxisConventionValues&) const = default;
};

// One named time marker.
struct FbxTimeMarker {
    FbxText name;
    FbxTickTime time;
    bool loop = false;
};

class FbxGlobalSettings : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxGlobalSettings);

    FbxGlobalSettings(FbxManager* manager, const char* name);
    ~FbxGlobalSettings() override;

    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;

    // --- axes and units ---
    void WriteAxisConvention(const FbxAxisConventionValues& convention);
    // Axes outside 0..2 read as 0, negative signs as -1, other signs as +1.
    FbxAxisConventionValues GetAxisSystem();
    void WriteOriginalUpAxis(const FbxAxisConventionValues& convention);
    // "OriginalUpAxis" when it is 0, 1 or 2, else -1.
    int32_t ReadOriginalUpAxis() const;
    // Centimetres per unit (the multiplier is always 1).
    void WriteSystemUnit(double centimetresPerUnit);
    double GetSystemUnit() const;
    void WriteOriginalUnit(double centimetresPerUnit);
    double ReadOriginalUnit() const;

    // --- colour and camera ---
    // Alpha is not stored; it reads back as 1.
    void WriteAmbientColor(const FbxRgbaValue& color);
    FbxRgbaValue ReadAmbientColor() const;
    bool WriteDefaultCameraName(const char* name);
    FbxText ReadDefaultCameraName() const;

    // --- time ---
    void WriteTimeMode(int32_t mode);
    // The stored mode; "Default" falls back to the module's default mode, and that to "Frames30".
    int32_t GetTimeMode() const;
    void WriteTimeProtocol(int32_t protocol);
    // The stored protocol; "DefaultProtocol" falls back to the module's default, and that to "FrameCount".
    int32_t ReadTimeProtocol() const;
    void WriteSnapOnFrameMode(int32_t mode);
    int32_t ReadSnapOnFrameMode() const;
    void WriteTimelineSpan(const FbxTickTimeSpan& span);
    void ReadTimelineSpan(FbxTickTimeSpan& out) const;
    void WriteCustomFrameRate(double rate);
    // -1 unless the effective time mode is "Custom".
    double ReadCustomFrameRate() const;

    // --- time markers (status may be null everywhere; code 1 malformed or missing, 4 index out of range) ---
    int32_t CountTimeMarkers();
    FbxTimeMarker ReadTimeMarker(int32_t index, FbxErrorState* status = nullptr);
    void AppendTimeMarker(const FbxTimeMarker& marker, FbxErrorState* status = nullptr);
    void OverwriteTimeMarker(int32_t index, const FbxTimeMarker& marker, FbxErrorState* status = nullptr);
    void ClearTimeMarkers();
    // Accepts -1 up to count - 1.
    bool SelectTimeMarker(int32_t index, FbxErrorState* status = nullptr);
    int32_t ReadSelectedTimeMarker() const;

    // The property members, in creation order.
    FbxIntProperty UpAxis;
    FbxIntProperty UpAxisSign;
    FbxIntProperty FrontAxis;
    FbxIntProperty FrontAxisSign;
    FbxIntProperty CoordAxis;
    FbxIntProperty CoordAxisSign;
    FbxIntProperty OriginalUpAxis;
    FbxIntProperty OriginalUpAxisSign;
    FbxDoubleProperty UnitScaleFactor;
    FbxDoubleProperty OriginalUnitScaleFactor;
    FbxDouble3Property AmbientColor;
    FbxTextProperty DefaultCamera;
    FbxIntProperty TimeMode;
    FbxIntProperty TimeProtocol;
    FbxIntProperty SnapOnFrameMode;
    FbxTimeProperty TimeSpanStart;
    FbxTimeProperty TimeSpanStop;
    FbxDoubleProperty CustomFrameRate;
    FbxObjectProperty TimeMarkers;
    FbxIntProperty CurrentTimeMarker;

private:
    void WriteMarker(int32_t index, const FbxTimeMarker& marker, bool add, FbxErrorState* status);
    void CopyMarkersFrom(FbxGlobalSettings& source);

    FbxAxisConventionValues mAxis;
    int32_t mMarkerCount = 0;
};

} // namespace Tessarine::fbx
