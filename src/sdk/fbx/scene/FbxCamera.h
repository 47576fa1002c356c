#pragma once
// The camera node attribute: the whole description of a camera as typed properties (film back, output
// resolution, field of view, clipping planes, plates, display and render options) plus the camera arithmetic
// on top of them: named camera and film formats, aspect modes, pixel ratio, plane clamping and the conversions
// between field of view and focal length.

#include <cstdint>

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxManager;

// What a property row of an attribute class declares: its name, registered data type, default, flags, enum
// words and bounds. The rows are declared in table order, which is also the order writers store them in.
struct FbxCameraPropertyRow {
    enum Kind : int32_t { Double, Double3, Bool, Int, Enum, Object, Text };
    const char* name;
    FbxDataTypeIndex dataType;
    Kind kind;
    double value[3];              // default: first entry for Double, Bool, Int and Enum
    uint32_t flags;               // 2 = animatable
    const char* const* enumWords; // null-terminated, or null
    double lower;                 // bounds when lower < upper
    double upper;
};

class FbxCamera : public FbxNodeAttribute {
public:
    // Property rows, in declaration order.
    enum Prop : int32_t {
        Position,
        UpVector,
        InterestPosition,
        Roll,
        OpticalCenterX,
        OpticalCenterY,
        BackgroundColor,
        TurnTable,
        DisplayTurnTableIcon,
        UseMotionBlur,
        UseRealTimeMotionBlur,
        MotionBlurIntensity,
        AspectRatioMode,
        AspectWidth,
        AspectHeight,
        PixelAspectRatio,
        FilmOffsetX,
        FilmOffsetY,
        FilmWidth,
        FilmHeight,
        FilmAspectRatio,
        FilmSqueezeRatio,
        FilmFormatIndex,
        PreScale,
        FilmTranslateX,
        FilmTranslateY,
        FilmRollPivotX,
        FilmRollPivotY,
        FilmRollValue,
        FilmRollOrder,
        ApertureMode,
        GateFit,
        FieldOfView,
        FieldOfViewX,
        FieldOfViewY,
        FocalLength,
        CameraFormat,
        UseFrameColor,
        FrameColor,
        ShowName,
        ShowInfoOnMoving,
        ShowGrid,
        ShowOpticalCenter,
        ShowAzimut,
        ShowTimeCode,
        ShowAudio,
        AudioColor,
        NearPlane,
        FarPlane,
        AutoComputeClipPanes,
        ViewCameraToLookAt,
        ViewFrustumNearFarPlane,
        ViewFrustumBackPlaneMode,
        BackPlaneDistance,
        BackPlaneDistanceMode,
        ViewFrustumFrontPlaneMode,
        FrontPlaneDistance,
        FrontPlaneDistanceMode,
        LockMode,
        LockInterestNavigation,
        BackPlateFitImage,
        BackPlateCrop,
        BackPlateCenter,
        BackPlateKeepRatio,
        BackgroundAlphaTreshold,
        ShowBackplate,
        BackPlaneOffsetX,
        BackPlaneOffsetY,
        BackPlaneRotation,
        BackPlaneScaleX,
        BackPlaneScaleY,
        BackgroundTexture,
        FrontPlateFitImage,
        FrontPlateCrop,
        FrontPlateCenter,
        FrontPlateKeepRatio,
        ForegroundOpacity,
        ShowFrontplate,
        FrontPlaneOffsetX,
        FrontPlaneOffsetY,
        FrontPlaneRotation,
        FrontPlaneScaleX,
        FrontPlaneScaleY,
        ForegroundTexture,
        DisplaySafeArea,
        DisplaySafeAreaOnRender,
        SafeAreaDisplayStyle,
        SafeAreaAspectRatio,
        Use2DMagnifierZoom,
        Magnifier2DZoom,
        Magnifier2DX,
        Magnifier2DY,
        CameraProjectionType,
        OrthoZoom,
        UseRealTimeDOFAndAA,
        UseDepthOfField,
        FocusSource,
        FocusAngle,
        FocusDistance,
        UseAntialiasing,
        AntialiasingIntensity,
        AntialiasingMethod,
        UseAccumulationBuffer,
        FrameSamplingCount,
        FrameSamplingType,
        PropCount
    };

    // The declaration table, PropCount rows.
    static const FbxCameraPropertyRow* PropertyRows();

    // Class id and the creation pair (CreateIn: null when the container or its manager is null).
    FBX_DECLARE_CLASS(FbxCamera);

    ~FbxCamera() override;

    // Same class only: name, property values, background media and file names (not the foreground texts).
    FbxObject& Copy(const FbxObject& other) override;
    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // The handle of a row; an invalid handle for an index outside the table.
    const FbxObjectProperty& Property(int32_t row) const;

    // --- resolution and film back (enumerations as indices of their words) ---
    void WriteFormat(int32_t format);
    int32_t ReadFormat() const;
    void WriteAspect(int32_t mode, double width, double height);
    int32_t ReadAspectRatioMode() const;
    void WritePixelRatio(double ratio);
    double ReadPixelRatio() const;
    void WriteApertureFormat(int32_t format);
    int32_t ReadApertureFormat() const;
    void WriteApertureMode(int32_t mode);
    int32_t ReadApertureMode() const;
    void WriteFilmWidth(double inches);
    void WriteFilmHeight(double inches);
    void WriteFilmSqueezeRatio(double ratio);
    double ReadFilmWidth() const;
    double ReadFilmHeight() const;
    double ReadFilmSqueezeRatio() const;
    // "FilmWidth" / "FilmHeight"; 0 while the height is not positive.
    double ReadFilmAspectRatio() const;
    void WriteNearPlane(double distance);
    void WriteFarPlane(double distance);
    double ReadNearPlane() const;
    double ReadFarPlane() const;

    // Degrees from millimetres and back through the film size and the aperture mode; 0 for 0. No property
    // is written.
    double ComputeFieldOfView(double focalLength) const;
    double ComputeFocalLength(double angle) const;
    static double DivideByRatio(uint32_t a, uint32_t b, double value);

    // --- texts (a read answers null for an empty text) ---
    void WriteBackgroundMediaName(const char* name);
    const char* ReadBackgroundMediaName() const;
    void WriteBackgroundFileName(const char* name);
    const char* ReadBackgroundFileName() const;
    void WriteForegroundMediaName(const char* name);
    const char* ReadForegroundMediaName() const;
    void WriteForegroundFileName(const char* name);
    const char* ReadForegroundFileName() const;

    // --- plain property accessors ---
    void WriteBackgroundAlphaThreshold(double value);
    double ReadBackgroundAlphaThreshold() const;
    void WriteBackPlateFitImage(bool value);
    bool ReadBackPlateFitImage() const;
    void WriteBackPlateCrop(bool value);
    bool ReadBackPlateCrop() const;
    void WriteBackPlateCenter(bool value);
    bool ReadBackPlateCenter() const;
    void WriteBackPlateKeepRatio(bool value);
    bool ReadBackPlateKeepRatio() const;
    void WriteShowFrontplate(bool value);
    bool ReadShowFrontplate() const;
    void WriteFrontPlateFitImage(bool value);
    bool ReadFrontPlateFitImage() const;
    void WriteFrontPlateCrop(bool value);
    bool ReadFrontPlateCrop() const;
    void WriteFrontPlateCenter(bool value);
    bool ReadFrontPlateCenter() const;
    void WriteFrontPlateKeepRatio(bool value);
    bool ReadFrontPlateKeepRatio() const;
    void WriteForegroundOpacity(double value);
    double ReadForegroundOpacity() const;
    void WriteBackPlaneDistanceMode(int32_t mode);
    int32_t ReadBackPlaneDistanceMode() const;
    void WriteFrontPlaneDistance(double value);
    double ReadFrontPlaneDistance() const;
    void WriteFrontPlaneDistanceMode(int32_t mode);
    int32_t ReadFrontPlaneDistanceMode() const;
    void WriteViewFrustumFrontPlaneMode(int32_t mode);
    int32_t ReadViewFrustumFrontPlaneMode() const;
    void WriteViewFrustumBackPlaneMode(int32_t mode);
    int32_t ReadViewFrustumBackPlaneMode() const;
    void WriteViewCameraToLookAt(bool value);
    bool ReadViewCameraToLookAt() const;
    void WriteViewFrustumNearFarPlane(bool value);
    bool ReadViewFrustumNearFarPlane() const;

    // Makes the object the only source of "Foreground Texture"; false when the owner refuses or the
    // connection fails.
    bool WriteForegroundTexture(FbxObject* texture);
    // The first source of "Foreground Texture" when it is a texture; null otherwise (textures are not
    // built yet, so this answers null).
    FbxObject* ReadForegroundTexture() const;

    // Every property back to its class default; the remembered up direction to (0, 1, 0, 1).
    void Reset();
    const FbxVec4d& GetRememberedUpDirection() const { return mUpDirection; }
    void SetRememberedUpDirection(const FbxVec4d& up) { mUpDirection = up; }

    // The value of an enum-typed property (basic type 17); 0 when it cannot be read.
    static int32_t ReadEnum(const FbxObjectProperty& property);

    // ---- evaluation, projection, visibility and screen rays (FbxCameraEvaluate.cpp) ----
    // The owning node's global translation at the time, else "Position" (w 1).
    FbxVec4d EvaluatePosition(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite)) const;
    // The look-at target's position, one unit along an animated node's X axis, else "InterestPosition".
    FbxVec4d EvaluateLookAtPosition(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite)) const;
    // The up direction for the camera at position looking at lookAt; rewrites the remembered up direction (the
    // next answer stays on its side).
    FbxVec4d EvaluateUpDirection(const FbxVec4d& position, const FbxVec4d& lookAt,
                                 FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // Perspective or orthogonal projection of the film back and planes; the identity when the viewport, film,
    // planes or focal length do not allow one.
    FbxMatrix4x4 ComputeProjectionMatrix(int32_t width, int32_t height, bool fitToHeight = true) const;
    // (projection x turn to the camera's axes) x worldToCamera; the identity when there is no projection.
    FbxMatrix4x4 ComputeWorldToScreen(int32_t width, int32_t height, const FbxMatrix4x4& worldToCamera) const;
    bool IsBoundingBoxInView(const FbxMatrix4x4& worldToScreen, const FbxMatrix4x4& worldToCamera,
                             const FbxVec4d* corners) const;
    bool IsPointInView(const FbxMatrix4x4& worldToScreen, const FbxMatrix4x4& worldToCamera,
                       const FbxVec4d& point) const;
    // The normalised direction through the viewport point (pixels from the top left).
    FbxVec4d ComputeScreenRay(float x, float y, float width, float height,
                              FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // v without its component along d (x, y, z); v itself for a zero d.
    static FbxVec4d PerpendicularComponent(const FbxVec4d& v, const FbxVec4d& d);
    // ---- end of evaluation block ----

protected:
    friend class FbxObject;
    FbxCamera(FbxManager* manager, const char* name);

    // Declares a table of rows into handles (create or find, default and flags when new or forced, bounds,
    // enum words, flag 1).
    void DeclareRows(const FbxCameraPropertyRow* rows, int32_t count, FbxObjectProperty* handles, bool force);
    // The handle of a row of a table of count handles; the invalid handle outside it.
    static const FbxObjectProperty& RowHandle(const FbxObjectProperty* handles, int32_t count, int32_t row);
    // Makes the object the only source of the property (the default-object step of a reference declaration
    // and the link setters); false when the owner refuses or the connection fails.
    static bool SetReferenceSource(const FbxObjectProperty& property, FbxObject* object);

private:
    double ReadDouble(int32_t row) const;
    int32_t ReadInt(int32_t row) const;
    bool ReadBool(int32_t row) const;
    void WriteDouble(int32_t row, double value);
    void WriteInt(int32_t row, int32_t value);
    void WriteBool(int32_t row, bool value);
    void UpdateFilmAspectRatio();

    FbxObjectProperty mProps[PropCount];
    FbxText mBackgroundMediaName;
    FbxText mBackgroundFileName;
    FbxText mForegroundMediaName;
    FbxText mForegroundFileName;
    FbxVec4d mUpDirection;
};

} // namespace Tessarine::fbx
