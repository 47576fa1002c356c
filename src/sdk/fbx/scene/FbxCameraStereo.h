#pragma once
// A stereo rig: a camera that links a left and a right eye camera, describes the rig (mode, interaxial
// separation, zero-parallax distance, toe-in, per-eye film offsets) and computes each eye's offset transform,
// global matrix and horizontal film offset. It can drive the eyes' lens and film properties by connections.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/scene/FbxCamera.h"

namespace Tessarine::fbx {

class FbxCameraStereo : public FbxCamera {
public:
    // Stereo property rows, declared after every camera row.
    enum StereoProp : int32_t {
        Stereo,
        InteraxialSeparation,
        ZeroParallax,
        ToeInAdjust,
        FilmOffsetRightCam,
        FilmOffsetLeftCam,
        RightCamera,
        LeftCamera,
        PrecompFileName,
        RelativePrecompFileName,
        StereoPropCount
    };
    // "Stereo" words, by index.
    enum Mode : int32_t { ModeNone, ModeConverged, ModeOffAxis, ModeParallel };

    static const FbxCameraPropertyRow* StereoPropertyRows();

    FBX_DECLARE_CLASS(FbxCameraStereo);

    ~FbxCameraStereo() override;

    void InitPropertyValues(bool force) override;
    void GetTypeFlags(FbxStringList& out) const override;
    int32_t GetAttributeType() const override;

    // The handle of a stereo row; an invalid handle outside the table.
    const FbxObjectProperty& StereoProperty(int32_t row) const;

    // The linked eye camera (an FbxCamera or derived class), or null.
    FbxCamera* ReadLeftCamera() const;
    FbxCamera* ReadRightCamera() const;
    // Makes the camera the only source of the link (null clears it); always true.
    bool WriteLeftCamera(FbxCamera* camera);
    bool WriteRightCamera(FbxCamera* camera);

    // The eye's transform relative to the rig.
    FbxAffineMatrix ComputeLeftCameraOffset() const;
    FbxAffineMatrix ComputeRightCameraOffset() const;
    // The rig node's global transform times the eye offset; identity without a node.
    FbxAffineMatrix EvaluateLeftCameraGlobalMatrix() const;
    FbxAffineMatrix EvaluateRightCameraGlobalMatrix() const;
    // The eye's horizontal film offset (inches); 0 without that eye's camera.
    double ComputeLeftFilmOffset() const;
    double ComputeRightFilmOffset() const;
    // Connects the rig's lens and film properties as sources of both eyes' ("FocalLength", "FarPlane",
    // "NearPlane", "FilmWidth", "FilmHeight", "FilmSqueezeRatio"); false when an eye is missing.
    bool ConnectEyeProperties();

    // Every property back to its class default (the remembered up direction stays).
    void Reset();

protected:
    friend class FbxObject;
    FbxCameraStereo(FbxManager* manager, const char* name);

private:
    double ReadStereoDouble(int32_t row) const;
    int32_t ReadMode() const;
    FbxCamera* ReadEye(int32_t row) const;
    FbxAffineMatrix ComputeEyeOffset(bool left) const;
    double ComputeFilmOffset(bool left) const;

    FbxObjectProperty mStereoProps[StereoPropCount];
};

} // namespace Tessarine::fbx
