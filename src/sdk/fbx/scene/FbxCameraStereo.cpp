/*
 * Computes where the two eyes of a stereo rig stand and how far their film is shifted, from the
 * rig's own property values. Declaration fills the stereo property handles from a row table, and
 * the readers then fetch mode, distances and eye links from those handles on each call, so no
 * result is cached. The mode selects the formula twice, once for the eye's offset transform and
 * once for its film offset, and both switches must agree on what a mode means. Global matrices
 * combine the offset with the rig node's evaluated transform, while the eye cameras follow the
 * rig's lens and film values through property connections.
 */
#include "sdk/fbx/scene/FbxCameraStereo.h"

#include <cmath>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCameraStereo, CameraStereo);

namespace {

using Row = FbxCameraPropertyRow;
// Flag value carried by the five number rows; the mode, the eye links and the file names carry 0.
constexpr uint32_t kStereoAnim = 2;
constexpr double kStereoRadToDeg = 57.29577951308232;

// The position of a word is the value ReadMode returns, so the list must keep the order of the
// Mode enum. The null entry ends it.
const char* const kStereoModeWords[] = {"None", "Converged", "Off-axis", "Parallel", nullptr};

// Indexed by StereoProp, so the entries must follow that enum; note that the right eye's rows
// stand before the left eye's. The size is fixed by StereoPropCount: an enumerator added without
// its row would still compile and leave a zeroed last entry.
const Row kStereoRows[FbxCameraStereo::StereoPropCount] = {
        {"Stereo", FbxDataTypeIndex::Enum, Row::Enum, {0, 0, 0}, 0, kStereoModeWords, 0, 0},
        {"InteraxialSeparation", FbxDataTypeIndex::Number, Row::Double, {0, 0, 0}, kStereoAnim, nullptr, 0, 0},
        {"ZeroParallax", FbxDataTypeIndex::Number, Row::Double, {0, 0, 0}, kStereoAnim, nullptr, 0, 0},
        {"ToeInAdjust", FbxDataTypeIndex::Number, Row::Double, {0, 0, 0}, kStereoAnim, nullptr, 0, 0},
        {"FilmOffsetRightCam", FbxDataTypeIndex::Number, Row::Double, {0, 0, 0}, kStereoAnim, nullptr, 0, 0},
        {"FilmOffsetLeftCam", FbxDataTypeIndex::Number, Row::Double, {0, 0, 0}, kStereoAnim, nullptr, 0, 0},
        {"RightCamera", FbxDataTypeIndex::Object, Row::Object, {0, 0, 0}, 0, nullptr, 0, 0},
        {"LeftCamera", FbxDataTypeIndex::Object, Row::Object, {0, 0, 0}, 0, nullptr, 0, 0},
        {"PrecompFileName", FbxDataTypeIndex::KString, Row::Text, {0, 0, 0}, 0, nullptr, 0, 0},
        {"RelativePrecompFileName", FbxDataTypeIndex::KString, Row::Text, {0, 0, 0}, 0, nullptr, 0, 0},
};

// The eye properties the rig drives, in connection order.
const FbxCamera::Prop kEyeDriven[] = {FbxCamera::FocalLength, FbxCamera::FarPlane,   FbxCamera::NearPlane,
                                      FbxCamera::FilmWidth,   FbxCamera::FilmHeight, FbxCamera::FilmSqueezeRatio};

} // namespace

const FbxCameraPropertyRow* FbxCameraStereo::StereoPropertyRows() { return kStereoRows; }

FbxCameraStereo::FbxCameraStereo(FbxManager* manager, const char* name) : FbxCamera(manager, name) {}

FbxCameraStereo::~FbxCameraStereo() = default;

void FbxCameraStereo::InitPropertyValues(bool force)
{
    // The base class declares its camera rows first, which keeps the stereo rows behind them.
    FbxCamera::InitPropertyValues(force);
    DeclareRows(kStereoRows, StereoPropCount, mStereoProps, force);
}

void FbxCameraStereo::GetTypeFlags(FbxStringList& out) const { out.Add("CameraStereo"); }

int32_t FbxCameraStereo::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::CameraStereo); }

const FbxObjectProperty& FbxCameraStereo::StereoProperty(int32_t row) const
{
    return RowHandle(mStereoProps, StereoPropCount, row);
}

// Indexes the handles without a range check, so callers pass StereoProp enumerators only; outside
// callers go through StereoProperty, which checks the row.
double FbxCameraStereo::ReadStereoDouble(int32_t row) const { return mStereoProps[row].GetDouble(); }

int32_t FbxCameraStereo::ReadMode() const { return ReadEnum(mStereoProps[Stereo]); }

FbxCamera* FbxCameraStereo::ReadEye(int32_t row) const
{
    const FbxObjectProperty& link = mStereoProps[row];
    if (!link.IsValid()) return nullptr;
    link.NotifyGet();
    FbxObject* source = link.GetSrcObject(0);
    // The link's row accepts objects in general, so the class is tested before the cast; a source
    // of another class reads as no eye.
    if (source == nullptr || !source->Is(FbxCamera::StaticClassId())) return nullptr;
    return static_cast<FbxCamera*>(source);
}

FbxCamera* FbxCameraStereo::ReadLeftCamera() const { return ReadEye(LeftCamera); }
FbxCamera* FbxCameraStereo::ReadRightCamera() const { return ReadEye(RightCamera); }

bool FbxCameraStereo::WriteLeftCamera(FbxCamera* camera)
{
    SetReferenceSource(mStereoProps[LeftCamera], camera);
    return true;
}

bool FbxCameraStereo::WriteRightCamera(FbxCamera* camera)
{
    SetReferenceSource(mStereoProps[RightCamera], camera);
    return true;
}

// Both eyes share one formula and differ only in sign: the left one gets the negative x shift and
// y rotation, the right one the positive. Each moves by half the separation, which keeps the rig
// in the middle.
FbxAffineMatrix FbxCameraStereo::ComputeEyeOffset(bool left) const
{
    const double separation = ReadStereoDouble(InteraxialSeparation);
    const double parallax = ReadStereoDouble(ZeroParallax);
    const double toeIn = ReadStereoDouble(ToeInAdjust);
    const double sign = left ? -1.0 : 1.0;
    FbxVec4d translation(0.0, 0.0, 0.0);
    FbxVec4d rotation(0.0, 0.0, 0.0);
    const FbxVec4d scaling(1.0, 1.0, 1.0);
    switch (ReadMode()) {
    // Without a stereo mode both eyes coincide with the rig, whatever separation is stored.
    case ModeNone:
        break;
    case ModeConverged: {
        // The angle whose tangent is half the separation over the zero-parallax distance, turned
        // into degrees because the toe-in is added to it. Separation 6 and distance 100 give
        // atan(6 / 200), about 1.718 degrees; with no toe-in the left eye gets x = -3 and y
        // rotation -1.718, the right one +3 and +1.718.
        const double convergence = std::atan(separation / (parallax * 2.0)) * kStereoRadToDeg;
        translation.x = sign * 0.5 * separation;
        rotation.y = sign * (convergence + toeIn);
        break;
    }
    // The eyes turn by the toe-in alone here; convergence comes from the film shift in
    // ComputeFilmOffset.
    case ModeOffAxis:
        translation.x = sign * 0.5 * separation;
        rotation.y = sign * toeIn;
        break;
    // Covers ModeParallel and also a stored value outside the enum: the eyes move apart and do not
    // turn.
    default:
        translation.x = sign * 0.5 * separation;
        break;
    }
    return FbxAffineMatrix(translation, rotation, scaling);
}

FbxAffineMatrix FbxCameraStereo::ComputeLeftCameraOffset() const { return ComputeEyeOffset(true); }
FbxAffineMatrix FbxCameraStereo::ComputeRightCameraOffset() const { return ComputeEyeOffset(false); }

namespace {

// The rig node's global transform at time 0 (source pivots, no target applied): through its scene's evaluator,
// or the manager's default evaluator for a node outside a scene; the identity when neither exists.
FbxAffineMatrix StereoRigGlobal(FbxNode* node)
{
    FbxObject* evaluator = nullptr;
    FbxObject* scene = node->GetScene();
    if (scene != nullptr && scene->Is(FbxScene::StaticClassId())) {
        evaluator = static_cast<FbxScene*>(scene)->GetAnimationEvaluator();
    }
    if (evaluator == nullptr && node->GetManager() != nullptr) evaluator = node->GetManager()->GetDefaultEvaluator();
    if (evaluator == nullptr || !evaluator->Is(FbxAnimEvaluator::StaticClassId())) return FbxAffineMatrix();
    return static_cast<FbxAnimEvaluator*>(evaluator)->GetNodeGlobalTransform(node, FbxTickTime(0));
}

} // namespace

// Uses the first node that carries this attribute, so further nodes sharing it have no influence.
// The rig is evaluated at time 0, which means an animated rig yields its pose at that time. The
// rig's transform is the left factor because the offset is expressed relative to the rig.
FbxAffineMatrix FbxCameraStereo::EvaluateLeftCameraGlobalMatrix() const
{
    FbxNode* node = GetNode(0);
    if (node == nullptr) return FbxAffineMatrix();
    return StereoRigGlobal(node).Multiply(ComputeEyeOffset(true));
}

FbxAffineMatrix FbxCameraStereo::EvaluateRightCameraGlobalMatrix() const
{
    FbxNode* node = GetNode(0);
    if (node == nullptr) return FbxAffineMatrix();
    return StereoRigGlobal(node).Multiply(ComputeEyeOffset(false));
}

double FbxCameraStereo::ComputeFilmOffset(bool left) const
{
    const FbxCamera* eye = left ? ReadLeftCamera() : ReadRightCamera();
    if (eye == nullptr) return 0.0;
    double offset = 0.0;
    eye->Property(FilmOffsetX).GetValue(&offset, kFbxDoubleType);
    const double own = ReadStereoDouble(left ? FilmOffsetLeftCam : FilmOffsetRightCam);
    switch (ReadMode()) {
    // The eye's own stored film offset property is ignored in these two modes.
    case ModeNone:
    case ModeParallel:
        return 0.0;
    case ModeConverged:
        return own;
    case ModeOffAxis: {
        double focal = 0.0;
        Property(FocalLength).GetValue(&focal, kFbxDoubleType);
        // Focal length 35, separation 6 and zero parallax 100 give 210 / 5080, about 0.0413. With
        // a per-eye offset of 0.01 on both sides, the left result is 0.0513 and the right one
        // -0.0313: the shift changes sign between the eyes, the per-eye offset does not.
        const double shift = focal * ReadStereoDouble(InteraxialSeparation) / (ReadStereoDouble(ZeroParallax) * 50.8);
        return left ? shift + own : own - shift;
    }
    // For a mode value outside the enum the eye camera's own FilmOffsetX is passed through.
    default:
        return offset;
    }
}

double FbxCameraStereo::ComputeLeftFilmOffset() const { return ComputeFilmOffset(true); }
double FbxCameraStereo::ComputeRightFilmOffset() const { return ComputeFilmOffset(false); }

bool FbxCameraStereo::ConnectEyeProperties()
{
    FbxCamera* left = ReadLeftCamera();
    FbxCamera* right = ReadRightCamera();
    // Both eyes are checked before the first connection, so a rig with one eye missing is left
    // without a half-made set of links.
    if (left == nullptr || right == nullptr) return false;
    for (FbxCamera* eye : {left, right}) {
        for (const Prop row : kEyeDriven) {
            FbxObjectProperty target = eye->Property(row);
            // The rig's property is the source and the eye's the destination, so values flow from
            // rig to eye.
            target.ConnectSrcProperty(Property(row));
        }
    }
    return true;
}

void FbxCameraStereo::Reset() { ResetPropertiesToDefaults(); }

} // namespace Tessarine::fbx
