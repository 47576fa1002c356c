/*
 * Implements the camera attribute as a table of property rows plus typed accessors over the
 * handles made from them. InitPropertyValues passes the table to DeclareRows, which creates or
 * finds each property and stores its handle in mProps at the row's index; the accessors then use
 * that index, so table order and row constants must match and no accessor may run before the
 * declaration. Several setters keep dependent rows in step: a manual change of size, pixel ratio
 * or film back turns the matching format code to custom, and the near and far planes push each
 * other. Field of view and focal length are computed from each other on request through the film
 * back and are not linked when written.
 */
#include "sdk/fbx/scene/FbxCamera.h"

#include <cmath>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCamera, Camera);

namespace {

using Row = FbxCameraPropertyRow;
// DeclareRows turns this flag on for the rows that carry it; a row with 0 gets no flag from the
// table.
constexpr uint32_t kAnim = 2;
constexpr double kMmPerInch = 25.4;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// The position of a word is the mode number that WriteAspect and WriteFormat switch on: 1 is the
// fixed ratio, 2 the fixed resolution, 3 the fixed width, 4 the fixed height. Each word list here
// must end in a null pointer, because DeclareRows counts words up to it.
const char* const kAspectModeWords[] = {"Window Size", "Fixed Ratio",  "Fixed Resolution",
                                        "Fixed Width", "Fixed Height", nullptr};
// Words 1 to 11 correspond to entries 0 to 10 of kFilmFormats. Word 0 has no entry and stands for
// a film back set by hand.
const char* const kFilmFormatWords[] = {"Aperture Format",
                                        "16mm Theatrical",
                                        "Super 16mm",
                                        "35mm Academy",
                                        "35mm TV Projection",
                                        "35mm Full Aperture",
                                        "35mm 185 Projection",
                                        "35mm Anamorphic",
                                        "70mm Projection",
                                        "VistaVision",
                                        "DynaVision",
                                        "IMax",
                                        nullptr};
const char* const kRollOrderWords[] = {"Rotate-Translate", "Translate-Rotate", nullptr};
// Position 2, the vertical aperture, is the value the angle and focal length computations test
// for; it is also the default in the table.
const char* const kApertureModeWords[] = {"Horizontal And Vertical", "Horizontal", "Vertical", "Focal Length", nullptr};
const char* const kGateFitWords[] = {"No Fit",       "Vertical Fit", "Horizontal Fit", "Fill Fit",
                                     "Overscan Fit", "Stretch Fit",  nullptr};
// Words 1 to 10 correspond to entries 0 to 9 of kCameraFormats, so inserting a word means
// inserting an entry at the matching place there.
const char* const kCameraFormatWords[] = {"Custom Format", "D1 NTSC",   "NTSC",        "PAL",
                                          "D1 PAL",        "HD",        "640 x 480",   "320 x 200",
                                          "320 x 240",     "128 x 128", "Full Screen", nullptr};
const char* const kPlaneModeWords[] = {"Disabled", "Always", "When Media", nullptr};
const char* const kDistanceModeWords[] = {"Relative To Interest", "Absolute From Camera", nullptr};
const char* const kSafeAreaWords[] = {"Round", "Square", nullptr};
const char* const kProjectionWords[] = {"Perspective", "Orthogonal", nullptr};
const char* const kFocusSourceWords[] = {"Camera Interest", "Specific Distance", nullptr};
const char* const kSamplingWords[] = {"Uniform", "Stochastic", nullptr};

// The default film back (inches) and the focal length of a 40-degree vertical view through it.
constexpr double kDefaultFilmWidth = 0.816;
constexpr double kDefaultFilmHeight = 0.612;

// The two equal bounds at the end mean that the property is unbounded, as DeclareRows sets bounds
// only when the lower one is below the upper one.
#define CAM_D(name, v, f)                                                                                              \
    {                                                                                                                  \
        name, FbxDataTypeIndex::Number, Row::Double, {v, 0, 0}, f, nullptr, 0, 0                                       \
    }
// A bounded number without flags. The bounds are not just declared: WritePixelRatio,
// WriteNearPlane and WriteFarPlane read them back from the property to clamp their input.
#define CAM_DB(name, v, lo, hi)                                                                                        \
    {                                                                                                                  \
        name, FbxDataTypeIndex::Number, Row::Double, {v, 0, 0}, 0, nullptr, lo, hi                                     \
    }
// Stored as a double like CAM_D, but declared with a data type of its own.
#define CAM_T(name, type, v, f)                                                                                        \
    {                                                                                                                  \
        name, FbxDataTypeIndex::type, Row::Double, {v, 0, 0}, f, nullptr, 0, 0                                         \
    }
#define CAM_V(name, type, a, b, c, f)                                                                                  \
    {                                                                                                                  \
        name, FbxDataTypeIndex::type, Row::Double3, {a, b, c}, f, nullptr, 0, 0                                        \
    }
#define CAM_B(name, v)                                                                                                 \
    {                                                                                                                  \
        name, FbxDataTypeIndex::Bool, Row::Bool, {v, 0, 0}, 0, nullptr, 0, 0                                           \
    }
// The default is a position in the word list; it is held as a double in the row and converted to
// an integer when the property is declared.
#define CAM_E(name, v, words)                                                                                          \
    {                                                                                                                  \
        name, FbxDataTypeIndex::Enum, Row::Enum, {v, 0, 0}, 0, words, 0, 0                                             \
    }
// A reference to another object. It has no value to store, so declaring it only clears its
// connections.
#define CAM_O(name)                                                                                                    \
    {                                                                                                                  \
        name, FbxDataTypeIndex::Object, Row::Object, {0, 0, 0}, 0, nullptr, 0, 0                                       \
    }

// "FilmAspectRatio" and "FocalLength" are filled in from the film back when the table is first used.
Row gCameraRows[FbxCamera::PropCount] = {
        CAM_V("Position", Vector, 0, 0, 0, kAnim),
        CAM_V("UpVector", Vector, 0, 1, 0, kAnim),
        CAM_V("InterestPosition", Vector, 0, 0, 0, kAnim),
        CAM_T("Roll", Roll, 0, kAnim),
        CAM_T("OpticalCenterX", OpticalCenterX, 0, kAnim),
        CAM_T("OpticalCenterY", OpticalCenterY, 0, kAnim),
        CAM_V("BackgroundColor", Color, 0.63, 0.63, 0.63, kAnim),
        CAM_D("TurnTable", 0, kAnim),
        CAM_B("DisplayTurnTableIcon", 0),
        CAM_B("UseMotionBlur", 0),
        CAM_B("UseRealTimeMotionBlur", 1),
        CAM_D("Motion Blur Intensity", 1, kAnim),
        CAM_E("AspectRatioMode", 0, kAspectModeWords),
        CAM_D("AspectWidth", 320, 0),
        CAM_D("AspectHeight", 200, 0),
        CAM_DB("PixelAspectRatio", 1, 0.05, 20),
        CAM_D("FilmOffsetX", 0, kAnim),
        CAM_D("FilmOffsetY", 0, kAnim),
        CAM_D("FilmWidth", kDefaultFilmWidth, 0),
        CAM_D("FilmHeight", kDefaultFilmHeight, 0),
        CAM_D("FilmAspectRatio", 0, 0),
        CAM_D("FilmSqueezeRatio", 1, 0),
        CAM_E("FilmFormatIndex", 0, kFilmFormatWords),
        CAM_D("PreScale", 1, kAnim),
        CAM_D("FilmTranslateX", 0, kAnim),
        CAM_D("FilmTranslateY", 0, kAnim),
        CAM_D("FilmRollPivotX", 0, kAnim),
        CAM_D("FilmRollPivotY", 0, kAnim),
        CAM_D("FilmRollValue", 0, kAnim),
        CAM_E("FilmRollOrder", 0, kRollOrderWords),
        CAM_E("ApertureMode", 2, kApertureModeWords),
        CAM_E("GateFit", 0, kGateFitWords),
        {"FieldOfView", FbxDataTypeIndex::FieldOfView, Row::Double, {40, 0, 0}, kAnim, nullptr, 1, 179},
        {"FieldOfViewX", FbxDataTypeIndex::FieldOfViewX, Row::Double, {1, 0, 0}, kAnim, nullptr, 1, 179},
        {"FieldOfViewY", FbxDataTypeIndex::FieldOfViewY, Row::Double, {1, 0, 0}, kAnim, nullptr, 1, 179},
        CAM_D("FocalLength", 0, kAnim),
        CAM_E("CameraFormat", 0, kCameraFormatWords),
        CAM_B("UseFrameColor", 0),
        CAM_V("FrameColor", Color, 0.3, 0.3, 0.3, 0),
        CAM_B("ShowName", 1),
        CAM_B("ShowInfoOnMoving", 1),
        CAM_B("ShowGrid", 1),
        CAM_B("ShowOpticalCenter", 0),
        CAM_B("ShowAzimut", 1),
        CAM_B("ShowTimeCode", 0),
        CAM_B("ShowAudio", 0),
        CAM_V("AudioColor", Vector, 0, 1, 0, 0),
        CAM_DB("NearPlane", 10, 0.001, 600000),
        CAM_DB("FarPlane", 4000, 0.001, 600000),
        CAM_B("AutoComputeClipPanes", 0),
        CAM_B("ViewCameraToLookAt", 1),
        CAM_B("ViewFrustumNearFarPlane", 0),
        CAM_E("ViewFrustumBackPlaneMode", 2, kPlaneModeWords),
        CAM_D("BackPlaneDistance", 4000, kAnim),
        CAM_E("BackPlaneDistanceMode", 1, kDistanceModeWords),
        CAM_E("ViewFrustumFrontPlaneMode", 2, kPlaneModeWords),
        CAM_D("FrontPlaneDistance", 10, kAnim),
        CAM_E("FrontPlaneDistanceMode", 1, kDistanceModeWords),
        CAM_B("LockMode", 0),
        CAM_B("LockInterestNavigation", 0),
        CAM_B("BackPlateFitImage", 0),
        CAM_B("BackPlateCrop", 0),
        CAM_B("BackPlateCenter", 1),
        CAM_B("BackPlateKeepRatio", 1),
        CAM_D("BackgroundAlphaTreshold", 0.5, 0),
        CAM_B("ShowBackplate", 1),
        CAM_D("BackPlaneOffsetX", 0, kAnim),
        CAM_D("BackPlaneOffsetY", 0, kAnim),
        CAM_D("BackPlaneRotation", 0, kAnim),
        CAM_D("BackPlaneScaleX", 1, kAnim),
        CAM_D("BackPlaneScaleY", 1, kAnim),
        CAM_O("Background Texture"),
        CAM_B("FrontPlateFitImage", 1),
        CAM_B("FrontPlateCrop", 0),
        CAM_B("FrontPlateCenter", 1),
        CAM_B("FrontPlateKeepRatio", 1),
        CAM_D("Foreground Opacity", 1, 0),
        CAM_B("ShowFrontplate", 1),
        CAM_D("FrontPlaneOffsetX", 0, kAnim),
        CAM_D("FrontPlaneOffsetY", 0, kAnim),
        CAM_D("FrontPlaneRotation", 0, kAnim),
        CAM_D("FrontPlaneScaleX", 1, kAnim),
        CAM_D("FrontPlaneScaleY", 1, kAnim),
        CAM_O("Foreground Texture"),
        CAM_B("DisplaySafeArea", 0),
        CAM_B("DisplaySafeAreaOnRender", 0),
        CAM_E("SafeAreaDisplayStyle", 1, kSafeAreaWords),
        CAM_D("SafeAreaAspectRatio", 1.33333333333333, 0),
        CAM_B("Use2DMagnifierZoom", 0),
        CAM_D("2D Magnifier Zoom", 100, kAnim),
        CAM_D("2D Magnifier X", 50, kAnim),
        CAM_D("2D Magnifier Y", 50, kAnim),
        CAM_E("CameraProjectionType", 0, kProjectionWords),
        CAM_D("OrthoZoom", 1, 0),
        CAM_B("UseRealTimeDOFAndAA", 0),
        CAM_B("UseDepthOfField", 0),
        CAM_E("FocusSource", 0, kFocusSourceWords),
        CAM_D("FocusAngle", 3.5, 0),
        CAM_D("FocusDistance", 200, 0),
        CAM_B("UseAntialiasing", 0),
        CAM_D("AntialiasingIntensity", 0.77777, 0),
        CAM_E("AntialiasingMethod", 0, kFocusSourceWords),
        CAM_B("UseAccumulationBuffer", 0),
        {"FrameSamplingCount", FbxDataTypeIndex::Integer, Row::Int, {7, 0, 0}, 0, nullptr, 0, 0},
        CAM_E("FrameSamplingType", 1, kSamplingWords),
};

#undef CAM_D
#undef CAM_DB
#undef CAM_T
#undef CAM_V
#undef CAM_B
#undef CAM_E
#undef CAM_O

// Vertical-aperture focal length (mm) of an angle (degrees) through a film height (inches).
double FocalFromAngle(double filmMm, double angle)
{
    // The film size is expected in millimetres, as is the result. An angle of 0 has a tangent of 0
    // and would divide by it, so it gives a focal length of 0.
    if (angle == 0.0) return 0.0;
    // Half the film over the tangent of half the angle. A height of 0.612 inches is 15.5448 mm,
    // and at 40 degrees this gives 15.5448 / 0.36397 * 0.5, about 21.35 mm.
    return filmMm / std::tan(angle * kDegToRad * 0.5) * 0.5;
}

const Row* CameraRowsFilled()
{
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // the two derived defaults are in place before any caller sees the table. Reading gCameraRows
    // directly could find them still 0.
    static const bool filled = [] {
        gCameraRows[FbxCamera::FilmAspectRatio].value[0] = kDefaultFilmWidth / kDefaultFilmHeight;
        gCameraRows[FbxCamera::FocalLength].value[0] = FocalFromAngle(kDefaultFilmHeight * kMmPerInch, 40.0);
        return true;
    }();
    (void)filled;
    return gCameraRows;
}

// A picture size in pixels with the pixel aspect ratio that goes with it.
struct CameraFormatEntry {
    double width;
    double height;
    double pixelRatio;
};
// Indexed by format code minus one, in the order of kCameraFormatWords.
const CameraFormatEntry kCameraFormats[] = {
        {720, 486, 0.8999999999775},    {640, 480, 0.999999999975},     {570, 486, 1.1368421052347366},
        {720, 576, 1.06666666664},      {1920, 1080, 0.99999999995625}, {640, 480, 0.999999999975},
        {320, 200, 0.8333333333124999}, {320, 240, 0.999999999975},     {128, 128, 1.3333333333},
        {1280, 1024, 1.06666666664},
};

// A film back: width and height in inches, and the factor by which the width is multiplied when
// the horizontal view is computed.
struct FilmFormatEntry {
    double width;
    double height;
    double squeeze;
};
// Indexed by film format code minus one, in the order of kFilmFormatWords. Only code 7, the
// anamorphic format, has a squeeze other than 1.
const FilmFormatEntry kFilmFormats[] = {
        {0.404, 0.295, 1}, {0.493, 0.292, 1}, {0.864, 0.630, 1}, {0.816, 0.612, 1},
        {0.980, 0.735, 1}, {0.825, 0.446, 1}, {0.864, 0.732, 2}, {2.066, 0.906, 1},
        {1.485, 0.991, 1}, {2.080, 1.480, 1}, {2.772, 2.072, 1},
};

// The comparison is false for NaN, so NaN also gives the floor.
double AtLeast(double value, double floor) { return value > floor ? value : floor; }

} // namespace

// ---- Shared declaration helpers ------------------------------------------------------------------------

const FbxCameraPropertyRow* FbxCamera::PropertyRows() { return CameraRowsFilled(); }

// Creates or finds one property per row and fills the handle array, which must have room for count
// entries. A property that already exists keeps its value, flags and bounds unless force is set.
void FbxCamera::DeclareRows(const FbxCameraPropertyRow* rows, int32_t count, FbxObjectProperty* handles, bool force)
{
    for (int32_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        const FbxValueType& type = FbxDataTypeHandle(row.dataType);
        bool found = false;
        FbxObjectProperty property = FbxObjectProperty::Create(this, type, row.name, "", true, &found);
        // The handle is stored even when it is invalid, so that every later row still lands at its
        // own index.
        handles[i] = property;
        if (!property.IsValid()) continue;
        if (!found || force) {
            if (row.flags) property.ModifyFlag(row.flags, true);
            // The kind decides how the row's doubles are read: as one double, as three, or
            // converted to the type the property expects. Passing the raw double for a bool or
            // integer type would hand over bytes of the wrong layout.
            switch (row.kind) {
            case Row::Double:
                property.SetValue(&row.value[0], kFbxDoubleType, false);
                break;
            case Row::Double3:
                property.SetValue(row.value, kFbxDouble3Type, false);
                break;
            case Row::Bool: {
                const bool value = row.value[0] != 0.0;
                property.SetValue(&value, kFbxBoolType, false);
                break;
            }
            case Row::Int: {
                const int32_t value = static_cast<int32_t>(row.value[0]);
                property.SetValue(&value, kFbxInt32Type, false);
                break;
            }
            case Row::Enum: {
                const int32_t value = static_cast<int32_t>(row.value[0]);
                property.SetValue(&value, kFbxEnumType, false);
                break;
            }
            case Row::Object:
                // Clears the connections of a reference row, so a forced initialisation also drops
                // a texture that was attached before.
                SetReferenceSource(property, nullptr);
                break;
            case Row::Text: {
                const FbxText value;
                property.SetValue(&value, kFbxTextType, false);
                break;
            }
            }
            if (row.lower < row.upper) property.SetBounds(row.lower, row.upper);
        }
        // The words and the declared flag are applied outside the branch above, so a property that
        // was found and kept its value receives them too.
        if (row.enumWords != nullptr) {
            int32_t words = 0;
            while (row.enumWords[words] != nullptr) ++words;
            FbxAddEnumWords(property, row.enumWords, words);
        }
        property.ModifyFlag(kFbxPropertyDeclaredFlag, true);
    }
}

// Makes object the only source of a reference property, or leaves it with none when object is
// null. The result is false when the property is invalid, the change is refused or the connection
// fails.
bool FbxCamera::SetReferenceSource(const FbxObjectProperty& property, FbxObject* object)
{
    if (!property.IsValid() || !property.NotifySetRequest()) return false;
    // The parameter is const, so the changes go through a copy of the handle, which refers to the
    // same property.
    FbxObjectProperty link = property;
    // The old sources go first so that at most one remains, which ReadForegroundTexture relies on
    // when it looks at source 0. If the connection below then fails, the property ends up empty
    // and not with its old source.
    link.DisconnectAllSrcObject();
    if (object == nullptr) return true;
    if (!link.ConnectSrcObject(object)) return false;
    link.SetValueInheritance(0);
    return link.NotifySet();
}

int32_t FbxCamera::ReadEnum(const FbxObjectProperty& property)
{
    int32_t value = 0;
    // A property that cannot deliver an enum value reads as 0, the first word of its list.
    if (!property.GetValue(&value, kFbxEnumType)) return 0;
    return value;
}

// ---- Object ----------------------------------------------------------------------------------------------

FbxCamera::FbxCamera(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

FbxCamera::~FbxCamera() = default;

FbxObject& FbxCamera::Copy(const FbxObject& other)
{
    // The class is compared before the static_cast below, which does no check of its own. An
    // object of another class leaves this camera as it was.
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& camera = static_cast<const FbxCamera&>(other);
    mBackgroundMediaName = camera.mBackgroundMediaName;
    mBackgroundFileName = camera.mBackgroundFileName;
    return *this;
}

void FbxCamera::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    // This has to come before the writes below, which go through the handles it stores.
    DeclareRows(PropertyRows(), PropCount, mProps, force);
    if (force) {
        // The class default: a 25.115-degree vertical view (kept in single precision) and its focal length.
        const double fov = static_cast<double>(25.115f);
        // A forced initialisation replaces the table's 40 degrees. The focal length is computed
        // from the film back that was just reset: 15.5448 mm at 25.115 degrees in vertical mode
        // gives about 34.89 mm. Without force, new properties keep the table values.
        WriteDouble(FieldOfView, fov);
        WriteDouble(FieldOfViewX, 40.0);
        WriteDouble(FieldOfViewY, 40.0);
        WriteDouble(FocalLength, ComputeFocalLength(fov));
    }
}

void FbxCamera::GetTypeFlags(FbxStringList& out) const { out.Add("Camera"); }

int32_t FbxCamera::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Camera); }

const FbxObjectProperty& FbxCamera::RowHandle(const FbxObjectProperty* handles, int32_t count, int32_t row)
{
    // A static object, so that a reference can be returned for a row out of range. Callers receive
    // an invalid property and not a null pointer.
    static const FbxObjectProperty kInvalid;
    if (row < 0 || row >= count) return kInvalid;
    return handles[row];
}

const FbxObjectProperty& FbxCamera::Property(int32_t row) const { return RowHandle(mProps, PropCount, row); }

// Unlike Property, the typed readers and writers do not check the row, so they take only row
// constants below PropCount.
double FbxCamera::ReadDouble(int32_t row) const { return mProps[row].GetDouble(); }

// Reads through the enum type, which makes it the counterpart of WriteInt and suited to the enum
// rows.
int32_t FbxCamera::ReadInt(int32_t row) const { return ReadEnum(mProps[row]); }

bool FbxCamera::ReadBool(int32_t row) const
{
    // Stays false when the property delivers no value.
    bool value = false;
    mProps[row].GetValue(&value, kFbxBoolType);
    return value;
}

void FbxCamera::WriteDouble(int32_t row, double value) { mProps[row].SetValue(&value, kFbxDoubleType, true); }
void FbxCamera::WriteInt(int32_t row, int32_t value) { mProps[row].SetValue(&value, kFbxEnumType, true); }
void FbxCamera::WriteBool(int32_t row, bool value) { mProps[row].SetValue(&value, kFbxBoolType, true); }

// ---- Resolution and film back ------------------------------------------------------------------------------

void FbxCamera::WriteFormat(int32_t format)
{
    // The mode is read before anything is written, because the fixed-resolution mode is set below
    // and the switch at the end needs the earlier one.
    const int32_t mode = ReadAspectRatioMode();
    // Any code outside 1 to 10 means custom: only the code changes, while size, mode and pixel
    // ratio stay. WriteAspect and WritePixelRatio use this with 0 after a manual change.
    if (format < 1 || format > 10) {
        WriteInt(CameraFormat, 0);
        return;
    }
    const CameraFormatEntry& entry = kCameraFormats[format - 1];
    const double width = entry.width;
    // The height is a divisor below, so it is held to at least 1.
    const double height = entry.height > 1 ? entry.height : 1;
    WriteDouble(AspectWidth, width);
    WriteDouble(AspectHeight, height);
    WriteInt(CameraFormat, 0);
    WriteInt(AspectRatioMode, 2);
    // A changed ratio makes WritePixelRatio call back with format 0. That call ends in the custom
    // branch above, so the recursion is one level deep.
    WritePixelRatio(entry.pixelRatio);
    // The code is written after the pixel ratio, since WritePixelRatio may have just reset it to
    // 0.
    WriteInt(CameraFormat, format);
    // The size is re-expressed in the terms of the earlier mode, which is then restored. Modes 0
    // and 2 have no case, so both end in mode 2 with the size in pixels.
    switch (mode) {
    case 1:
        // A fixed ratio is held as a width over a height of 1 and includes the pixel ratio. Format
        // 1 gives 720 / 486 * 0.9, about 1.333.
        WriteDouble(AspectWidth, (width / height) * ReadPixelRatio());
        WriteDouble(AspectHeight, 1.0);
        WriteInt(AspectRatioMode, mode);
        break;
    case 3:
        // With a fixed width the height becomes a fraction of it: format 1 keeps 720 and stores
        // 486 / 720 = 0.675.
        WriteDouble(AspectHeight, height / width);
        WriteInt(AspectRatioMode, mode);
        break;
    case 4:
        // With a fixed height the width becomes a multiple of it: format 1 keeps 486 and stores
        // 720 / 486, about 1.481.
        WriteDouble(AspectWidth, width / height);
        WriteInt(AspectRatioMode, mode);
        break;
    default:
        break;
    }
}

int32_t FbxCamera::ReadFormat() const { return ReadInt(CameraFormat); }

void FbxCamera::WriteAspect(int32_t mode, double width, double height)
{
    // The mode decides whether a number is a size in pixels, held to at least 1, or a ratio, held
    // to at least 0.001. Mode 0 stores both numbers without a lower limit.
    switch (mode) {
    case 0:
        WriteDouble(AspectWidth, width);
        WriteDouble(AspectHeight, height);
        break;
    case 1:
        // The ratio is carried by the width alone; the height argument is ignored in this mode.
        WriteDouble(AspectWidth, AtLeast(width, 0.001));
        WriteDouble(AspectHeight, 1.0);
        break;
    case 2:
        WriteDouble(AspectWidth, AtLeast(width, 1.0));
        WriteDouble(AspectHeight, AtLeast(height, 1.0));
        break;
    case 3:
        WriteDouble(AspectWidth, AtLeast(width, 1.0));
        WriteDouble(AspectHeight, AtLeast(height, 0.001));
        break;
    case 4:
        WriteDouble(AspectWidth, AtLeast(width, 0.001));
        WriteDouble(AspectHeight, AtLeast(height, 1.0));
        break;
    default:
        break;
    }
    // A size given by hand no longer belongs to a named format. Code 0 touches neither the sizes
    // written above nor the mode.
    WriteFormat(0);
    WriteInt(AspectRatioMode, mode);
}

int32_t FbxCamera::ReadAspectRatioMode() const { return ReadInt(AspectRatioMode); }

void FbxCamera::WritePixelRatio(double ratio)
{
    // Writing the current value changes nothing, so a named camera format is kept in that case.
    if (ratio == ReadPixelRatio()) return;
    const FbxObjectProperty& property = mProps[PixelAspectRatio];
    // The limits come from the property, 0.05 and 20 by the table, so a ratio of 30 is stored as
    // 20.
    if (property.HasLowerBound() && ratio < property.GetLowerBound()) {
        ratio = property.GetLowerBound();
    } else if (property.HasUpperBound() && ratio > property.GetUpperBound()) {
        ratio = property.GetUpperBound();
    }
    WriteDouble(PixelAspectRatio, ratio);
    WriteFormat(0);
}

double FbxCamera::ReadPixelRatio() const { return ReadDouble(PixelAspectRatio); }

// The film aspect ratio is a stored copy of width over height. Writing the film rows directly
// leaves it behind until this runs.
void FbxCamera::UpdateFilmAspectRatio() { WriteDouble(FilmAspectRatio, ReadFilmAspectRatio()); }

double FbxCamera::ReadFilmAspectRatio() const
{
    // A height written directly as 0 (or negative, or NaN) has no ratio: answer 0 rather than divide by it.
    const double height = ReadFilmHeight();
    if (!(height > 0.0)) return 0.0;
    return ReadFilmWidth() / height;
}

void FbxCamera::WriteApertureFormat(int32_t format)
{
    if (format >= 1 && format <= 11) {
        const FilmFormatEntry& entry = kFilmFormats[format - 1];
        WriteInt(FilmFormatIndex, format);
        WriteDouble(FilmWidth, entry.width);
        WriteDouble(FilmHeight, entry.height);
        WriteDouble(FilmSqueezeRatio, entry.squeeze);
    } else {
        // Code 0, or one out of range, keeps the current width, height and squeeze and only marks
        // them as custom.
        WriteInt(FilmFormatIndex, 0);
    }
    // Refreshed in both branches, because the setters for film width and height call this method
    // with 0 after writing and depend on it for the ratio.
    UpdateFilmAspectRatio();
}

int32_t FbxCamera::ReadApertureFormat() const { return ReadInt(FilmFormatIndex); }
void FbxCamera::WriteApertureMode(int32_t mode) { WriteInt(ApertureMode, mode); }
int32_t FbxCamera::ReadApertureMode() const { return ReadInt(ApertureMode); }

void FbxCamera::WriteFilmWidth(double inches)
{
    // An unchanged width returns early and so keeps the named film format.
    if (inches == ReadFilmWidth()) return;
    // The floor keeps the width positive; 0, negative values and NaN are all stored as 0.0001.
    WriteDouble(FilmWidth, AtLeast(inches, 0.0001));
    WriteApertureFormat(0);
}

void FbxCamera::WriteFilmHeight(double inches)
{
    if (inches == ReadFilmHeight()) return;
    // The floor matters most here, as the height is the divisor of the film aspect ratio.
    WriteDouble(FilmHeight, AtLeast(inches, 0.0001));
    WriteApertureFormat(0);
}

void FbxCamera::WriteFilmSqueezeRatio(double ratio)
{
    if (ratio == ReadFilmSqueezeRatio()) return;
    WriteDouble(FilmSqueezeRatio, AtLeast(ratio, 0.0001));
    // The squeeze does not enter the stored film aspect ratio, but a squeeze set by hand still
    // turns the film format to custom.
    WriteApertureFormat(0);
}

double FbxCamera::ReadFilmWidth() const { return ReadDouble(FilmWidth); }
double FbxCamera::ReadFilmHeight() const { return ReadDouble(FilmHeight); }
double FbxCamera::ReadFilmSqueezeRatio() const { return ReadDouble(FilmSqueezeRatio); }

namespace {
// Holds a value inside whichever bounds the property has; a missing bound leaves that side open.
double ClampToBounds(const FbxObjectProperty& property, double value)
{
    if (property.HasLowerBound() && value < property.GetLowerBound()) return property.GetLowerBound();
    if (property.HasUpperBound() && value > property.GetUpperBound()) return property.GetUpperBound();
    return value;
}
} // namespace

void FbxCamera::WriteNearPlane(double distance)
{
    WriteDouble(NearPlane, ClampToBounds(mProps[NearPlane], distance));
    // Both planes are read back after the write, so the comparison uses the clamped near distance
    // and not the caller's number.
    const double nearPlane = ReadNearPlane();
    const double farPlane = ReadFarPlane();
    // The far plane is pushed outwards when the near plane passes it: with far at 4000, a near
    // plane of 5000 moves far to 5000.
    WriteDouble(FarPlane, farPlane > nearPlane ? farPlane : nearPlane);
}

void FbxCamera::WriteFarPlane(double distance)
{
    WriteDouble(FarPlane, ClampToBounds(mProps[FarPlane], distance));
    const double nearPlane = ReadNearPlane();
    const double farPlane = ReadFarPlane();
    // The mirror case: with near at 10, a far plane of 5 pulls near down to 5. Near is therefore
    // not beyond far after either setter, and the plane written last wins.
    WriteDouble(NearPlane, nearPlane < farPlane ? nearPlane : farPlane);
}

double FbxCamera::ReadNearPlane() const { return ReadDouble(NearPlane); }
double FbxCamera::ReadFarPlane() const { return ReadDouble(FarPlane); }

double FbxCamera::ComputeFieldOfView(double focalLength) const
{
    // Guards the division below; a focal length of 0 gives an angle of 0.
    if (focalLength == 0.0) return 0.0;
    // The vertical aperture mode measures along the film height. Every other mode uses the width,
    // widened by the squeeze ratio, so changing the aperture mode changes the angle for the same
    // lens.
    const double film = ReadApertureMode() == 2 ? ReadFilmHeight() * kMmPerInch
                                                : ReadFilmWidth() * kMmPerInch * ReadFilmSqueezeRatio();
    // The inverse of FocalFromAngle: 15.5448 mm of film at a focal length of about 21.35 mm gives
    // 40 degrees again.
    return 2.0 * std::atan((film / focalLength) * 0.5) * kRadToDeg;
}

double FbxCamera::ComputeFocalLength(double angle) const
{
    // Must choose the film dimension in the same way as ComputeFieldOfView, or the two would stop
    // being inverses. It only computes; the FocalLength row is left for the caller to write.
    const double film = ReadApertureMode() == 2 ? ReadFilmHeight() * kMmPerInch
                                                : ReadFilmWidth() * kMmPerInch * ReadFilmSqueezeRatio();
    return FocalFromAngle(film, angle);
}

double FbxCamera::DivideByRatio(uint32_t a, uint32_t b, double value)
{
    // Zero counts as 1 in both numbers, so neither division can be by zero. The conversion to
    // double keeps the fraction: a = 3, b = 2 and value = 6 give 6 / 1.5 = 4.
    const double num = static_cast<double>(a > 1 ? a : 1u);
    const double den = static_cast<double>(b > 1 ? b : 1u);
    return value / (num / den);
}

// ---- Texts -------------------------------------------------------------------------------------------------

namespace {
// An empty text is reported as null, so callers of the name getters below have to test the pointer
// before using it.
const char* TextOrNull(const FbxText& text) { return text.IsEmpty() ? nullptr : text.GetChars(); }
} // namespace

void FbxCamera::WriteBackgroundMediaName(const char* name) { mBackgroundMediaName = FbxText(name); }
const char* FbxCamera::ReadBackgroundMediaName() const { return TextOrNull(mBackgroundMediaName); }
void FbxCamera::WriteBackgroundFileName(const char* name) { mBackgroundFileName = FbxText(name); }
const char* FbxCamera::ReadBackgroundFileName() const { return TextOrNull(mBackgroundFileName); }
void FbxCamera::WriteForegroundMediaName(const char* name) { mForegroundMediaName = FbxText(name); }
const char* FbxCamera::ReadForegroundMediaName() const { return TextOrNull(mForegroundMediaName); }
void FbxCamera::WriteForegroundFileName(const char* name) { mForegroundFileName = FbxText(name); }
const char* FbxCamera::ReadForegroundFileName() const { return TextOrNull(mForegroundFileName); }

// ---- Plain accessors ---------------------------------------------------------------------------------------

void FbxCamera::WriteBackgroundAlphaThreshold(double value) { WriteDouble(BackgroundAlphaTreshold, value); }
double FbxCamera::ReadBackgroundAlphaThreshold() const { return ReadDouble(BackgroundAlphaTreshold); }
// The setters from here to the view frustum flags write one row each, without clamping and without
// touching a format code or another row.
void FbxCamera::WriteBackPlateFitImage(bool value) { WriteBool(BackPlateFitImage, value); }
bool FbxCamera::ReadBackPlateFitImage() const { return ReadBool(BackPlateFitImage); }
void FbxCamera::WriteBackPlateCrop(bool value) { WriteBool(BackPlateCrop, value); }
bool FbxCamera::ReadBackPlateCrop() const { return ReadBool(BackPlateCrop); }
void FbxCamera::WriteBackPlateCenter(bool value) { WriteBool(BackPlateCenter, value); }
bool FbxCamera::ReadBackPlateCenter() const { return ReadBool(BackPlateCenter); }
void FbxCamera::WriteBackPlateKeepRatio(bool value) { WriteBool(BackPlateKeepRatio, value); }
bool FbxCamera::ReadBackPlateKeepRatio() const { return ReadBool(BackPlateKeepRatio); }
void FbxCamera::WriteShowFrontplate(bool value) { WriteBool(ShowFrontplate, value); }
bool FbxCamera::ReadShowFrontplate() const { return ReadBool(ShowFrontplate); }
void FbxCamera::WriteFrontPlateFitImage(bool value) { WriteBool(FrontPlateFitImage, value); }
bool FbxCamera::ReadFrontPlateFitImage() const { return ReadBool(FrontPlateFitImage); }
void FbxCamera::WriteFrontPlateCrop(bool value) { WriteBool(FrontPlateCrop, value); }
bool FbxCamera::ReadFrontPlateCrop() const { return ReadBool(FrontPlateCrop); }
void FbxCamera::WriteFrontPlateCenter(bool value) { WriteBool(FrontPlateCenter, value); }
bool FbxCamera::ReadFrontPlateCenter() const { return ReadBool(FrontPlateCenter); }
void FbxCamera::WriteFrontPlateKeepRatio(bool value) { WriteBool(FrontPlateKeepRatio, value); }
bool FbxCamera::ReadFrontPlateKeepRatio() const { return ReadBool(FrontPlateKeepRatio); }
void FbxCamera::WriteForegroundOpacity(double value) { WriteDouble(ForegroundOpacity, value); }
double FbxCamera::ReadForegroundOpacity() const { return ReadDouble(ForegroundOpacity); }
void FbxCamera::WriteBackPlaneDistanceMode(int32_t mode) { WriteInt(BackPlaneDistanceMode, mode); }
int32_t FbxCamera::ReadBackPlaneDistanceMode() const { return ReadInt(BackPlaneDistanceMode); }
// Independent of the near plane: the table starts both at 10, but WriteNearPlane does not move
// this distance, nor does this setter move the near plane.
void FbxCamera::WriteFrontPlaneDistance(double value) { WriteDouble(FrontPlaneDistance, value); }
double FbxCamera::ReadFrontPlaneDistance() const { return ReadDouble(FrontPlaneDistance); }
void FbxCamera::WriteFrontPlaneDistanceMode(int32_t mode) { WriteInt(FrontPlaneDistanceMode, mode); }
int32_t FbxCamera::ReadFrontPlaneDistanceMode() const { return ReadInt(FrontPlaneDistanceMode); }
void FbxCamera::WriteViewFrustumFrontPlaneMode(int32_t mode) { WriteInt(ViewFrustumFrontPlaneMode, mode); }
int32_t FbxCamera::ReadViewFrustumFrontPlaneMode() const { return ReadInt(ViewFrustumFrontPlaneMode); }
void FbxCamera::WriteViewFrustumBackPlaneMode(int32_t mode) { WriteInt(ViewFrustumBackPlaneMode, mode); }
int32_t FbxCamera::ReadViewFrustumBackPlaneMode() const { return ReadInt(ViewFrustumBackPlaneMode); }
void FbxCamera::WriteViewCameraToLookAt(bool value) { WriteBool(ViewCameraToLookAt, value); }
bool FbxCamera::ReadViewCameraToLookAt() const { return ReadBool(ViewCameraToLookAt); }
void FbxCamera::WriteViewFrustumNearFarPlane(bool value) { WriteBool(ViewFrustumNearFarPlane, value); }
bool FbxCamera::ReadViewFrustumNearFarPlane() const { return ReadBool(ViewFrustumNearFarPlane); }

bool FbxCamera::WriteForegroundTexture(FbxObject* texture)
{
    // Accepts an object of any class, since the class is only tested when the texture is read.
    // Null detaches the current one and returns true if the change is allowed.
    return SetReferenceSource(mProps[ForegroundTexture], texture);
}

FbxObject* FbxCamera::ReadForegroundTexture() const
{
    const FbxObjectProperty& property = mProps[ForegroundTexture];
    if (!property.IsValid()) return nullptr;
    // The property is notified of the read before its source is looked up.
    property.NotifyGet();
    FbxObject* source = property.GetSrcObject(0);
    const FbxClassHandle textureClass = FbxRegisteredClassId(FbxClassRow::Texture);
    // A source of another class is reported as no texture, even though it stays connected. The
    // same happens when the texture class has no valid handle, because the type test could not be
    // made.
    if (source == nullptr || !textureClass.IsValid() || !source->Is(textureClass)) return nullptr;
    return source;
}

void FbxCamera::Reset()
{
    ResetPropertiesToDefaults();
    // The up direction is a member outside the property table, so it is reset by hand, to the same
    // Y direction that the UpVector row has as its default.
    mUpDirection = FbxVec4d(0.0, 1.0, 0.0, 1.0);
}

} // namespace Tessarine::fbx
