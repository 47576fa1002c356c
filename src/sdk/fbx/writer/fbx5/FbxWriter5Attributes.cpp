// FBX 5 node attribute records: nulls, markers, cameras (also the producer cameras of the global settings),
// camera switchers, lights, skeletons and optical references. Each writer appends its fields to the "Model"
// block that is open; booleans are the ints 0 and 1.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"
#include "sdk/fbx/writer/fbx5/FbxWriter5Values.h"

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

namespace Tessarine::fbx {

namespace {

// "CameraFormat" values 1 to 10 as the files name them; 9 ("128 x 128") has no file text.
const char* CameraFormatText(int32_t format)
{
    // Entry i holds the text for format i + 1, so the null entry must stay in place: it keeps
    // "Full Screen" at index 9, where format 10 looks for it.
    static constexpr const char* kTexts[] = {"D1 NTSC", "NTSC",    "PAL",     "D1 PAL", "HD",
                                             "640x480", "320x200", "320x240", nullptr,  "Full Screen"};
    // The range tests run before the subscript, so 0, 11 or a negative value never reaches the
    // table. Format 8 gives "320x240", while 9 passes the range test, meets the null entry and
    // gives "Custom".
    if (format < 1 || format > 10 || kTexts[format - 1] == nullptr) return "Custom";
    return kTexts[format - 1];
}

// "FilmFormatIndex" values 1 to 11 as the files name them.
const char* ApertureFormatText(int32_t format)
{
    static constexpr const char* kTexts[] = {"16mm Theatrical",
                                             "Super 16mm",
                                             "35mm Academy",
                                             "35mm TV Projection",
                                             "35mm Full Aperture",
                                             "35mm 1.85 Projection",
                                             "35mm Anamorphic",
                                             "70mm Projection",
                                             "VistaVision",
                                             "Dynavision",
                                             "Imax"};
    // This table has no gaps, so a range test is enough: 1 gives "16mm Theatrical", 11 gives
    // "Imax", and 0 or 12 gives "Custom". The bound is a literal and has to grow together with the
    // table.
    if (format < 1 || format > 11) return "Custom";
    return kTexts[format - 1];
}

// The attribute's "Color" clamped to 0..1 per component.
FbxRgbaValue ClampedColor(const FbxObject& attribute)
{
    double color[3];
    // Markers, limbs and limb nodes take their colour through this helper. WriteLight reads
    // "Color" itself, with 1.0 in place of 0.8, and writes the components as read, without the
    // clamping done here.
    Fbx5Double3(attribute, "Color", color, 0.8);
    return FbxRgbaValue(color, 1.0);
}

// Writes red, green and blue as one field of three numbers. Alpha is dropped, so the 1.0 that
// ClampedColor sets never reaches the file.
void WriteColor3(FbxFieldFile& file, const char* name, const FbxRgbaValue& color)
{
    const double rgb[3] = {color.red, color.green, color.blue};
    file.FieldWriteDoublesField(name, rgb, 3);
}

// Field and property names are separate parameters because they often differ: the camera's "Up"
// field comes from "UpVector" and "LookAt" from "InterestPosition".
void WriteDouble3Property(FbxFieldFile& file, const char* field, const FbxObject& object, const char* property)
{
    double value[3];
    Fbx5Double3(object, property, value);
    file.FieldWriteDoublesField(field, value, 3);
}

// Whether the property's first curve-node source has a curve on one of its channels.
bool PropertyHasCurve(const FbxObjectProperty& property)
{
    // An invalid property counts as not animated, so a caller such as WriteMarker then writes the
    // plain value instead of leaving the field out.
    if (!property.IsValid()) return false;
    const FbxAnimCurveNode* curveNode = GetCurveNodeSource(property, 0);
    if (curveNode == nullptr) return false;
    const uint32_t channels = curveNode->GetChannelsCount();
    // A curve node alone does not make a property animated; one of its channels must hold a curve
    // at index 0. One such channel is enough, so a property animated only on its last channel
    // still gives true.
    for (uint32_t channel = 0; channel < channels; ++channel)
        if (curveNode->GetCurve(static_cast<int32_t>(channel), 0) != nullptr) return true;
    return false;
}

} // namespace

bool FbxFileWriter5::IsTypeAnimated(const FbxObject& object, const char* typeName) const
{
    // A null type name matches nothing, and returning here keeps it out of the comparison in the
    // loop.
    if (typeName == nullptr) return false;
    for (FbxObjectProperty property = object.GetFirstProperty(); property.IsValid();
         property = object.GetNextProperty(property)) {
        FbxValueType type;
        property.GetDataType(type);
        if (type.TypeNameText() != typeName) continue;
        // A property of the right type without a curve does not end the search, since a later
        // property of the same type may have one. False is returned only after the whole property
        // list has been walked.
        if (PropertyHasCurve(property)) return true;
    }
    return false;
}

// Packs four independent flags into the int that WriteCamera stores as "DisplayMode". With only
// "BackPlateFitImage" and "BackPlateKeepRatio" set, the result is 1 | 4 = 5; with none set it is
// 0.
int32_t FbxFileWriter5::CameraDisplayMode(const FbxCamera& camera) const
{
    int32_t mode = 0;
    if (Fbx5Bool(camera, "BackPlateFitImage")) mode |= 1;
    if (Fbx5Bool(camera, "BackPlateCenter")) mode |= 2;
    if (Fbx5Bool(camera, "BackPlateKeepRatio")) mode |= 4;
    if (Fbx5Bool(camera, "BackPlateCrop")) mode |= 8;
    return mode;
}

bool FbxFileWriter5::WriteNull(const FbxNull* null)
{
    FbxFieldFile& file = RecordFile();
    const double size = null != nullptr ? Fbx5Double(*null, "Size", 100.0) : 100.0;
    file.FieldWriteStringField("Type", "Null");
    file.FieldWriteStringField("TypeFlags", "Null");
    // A field with a nested block is opened in two steps, field then block, and closed in reverse
    // order. Each begin needs its matching end, otherwise the fields that follow would land at the
    // wrong nesting level of the open "Model" block.
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteDoubleField("Size", size);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteMarker(FbxNode& node)
{
    FbxMarker* marker = node.GetMarker();
    // A node without a marker is not a failure: nothing is written and the result is still true.
    if (marker == nullptr) return true;
    FbxFieldFile& file = RecordFile();
    const int32_t kind = marker->GetMarkerType();
    static constexpr const char* kTypes[] = {"Marker", "OpticalMarker", "FKEffector", "IKEffector"};
    // The guard protects the table lookup. A kind outside 0 to 3 loses only its "Type" field;
    // "TypeFlags", the properties and the colour channels are still written.
    if (kind >= 0 && kind <= 3) file.FieldWriteStringField("Type", kTypes[kind]);
    file.FieldWriteStringField("TypeFlags", "Marker");

    // The colour is read and clamped once and then used twice, in "Properties" and as the channel
    // defaults below, so the two places cannot disagree.
    const FbxRgbaValue color = ClampedColor(*marker);
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteIntField("Look", Fbx5Int(*marker, "Look"));
    file.FieldWriteDoubleField("Size", Fbx5Double(*marker, "Size", 100.0));
    WriteColor3(file, "Color", color);
    Fbx5WriteIntBoolField(file, "ShowLabel", Fbx5Bool(*marker, "ShowLabel"));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    // An animated reach is listed with the model's animated properties instead of here.
    if (kind == 3) {
        // Translation and rotation are tested separately. If only the translation reach has a
        // curve, "IKReachTranslation" is left out here and "IKReachRotation" is still written with
        // its current value.
        if (!PropertyHasCurve(marker->GetIKReachTranslationProperty()))
            file.FieldWriteDoubleField("IKReachTranslation", marker->ReadIKReachTranslation());
        if (!PropertyHasCurve(marker->GetIKReachRotationProperty()))
            file.FieldWriteDoubleField("IKReachRotation", marker->ReadIKReachRotation());
    }

    // The colour is repeated as a channel tree: an outer "Channel" named "Color" holds three inner
    // ones named X, Y and Z, whose "Default" values are red, green and blue. A channel's name is a
    // value of its field, so it has to be written before the block opens.
    file.FieldWriteBegin("Channel");
    file.FieldWriteString("Color");
    file.FieldWriteBlockBegin();
    const double components[3] = {color.red, color.green, color.blue};
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        file.FieldWriteBegin("Channel");
        file.FieldWriteString(kAxes[i]);
        file.FieldWriteBlockBegin();
        file.FieldWriteDoubleField("Default", components[i]);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteCamera(const FbxCamera& camera, bool producer)
{
    FbxFieldFile& file = RecordFile();
    // A producer camera gets no "Type" text. The int field further down, also called "Type", holds
    // the projection type and is written in both cases, so a model's camera has two fields of that
    // name, the text first.
    if (!producer) file.FieldWriteStringField("Type", "Camera");
    file.FieldWriteStringField("TypeFlags", "Camera");
    file.FieldWriteIntField("Version", 220);
    const FbxNode* node = camera.GetNode(0);
    // The name comes from the camera's first node, and a camera without a node gets an empty name.
    // Keeping the call inside the argument list also keeps any temporary text alive until the
    // field has been written.
    file.FieldWriteStringField("Name", node != nullptr ? node->GetNameWithTypePrefix().GetChars() : "");
    WriteDouble3Property(file, "Position", camera, "Position");
    WriteDouble3Property(file, "Up", camera, "UpVector");
    WriteDouble3Property(file, "LookAt", camera, "InterestPosition");
    file.FieldWriteDoubleField("Roll", Fbx5Double(camera, "Roll"));
    file.FieldWriteDoubleField("TurnTable", Fbx5Double(camera, "TurnTable"));
    file.FieldWriteIntField("Type", Fbx5Int(camera, "CameraProjectionType"));
    // The format goes out as text, not as its number: a "CameraFormat" of 2 becomes "NTSC", and a
    // value the table does not cover becomes "Custom".
    file.FieldWriteStringField("FormatName", CameraFormatText(Fbx5Int(camera, "CameraFormat")));
    file.FieldWriteIntField("AspectType", Fbx5Int(camera, "AspectRatioMode"));
    file.FieldWriteDoubleField("AspectW", Fbx5Double(camera, "AspectWidth"));
    file.FieldWriteDoubleField("AspectH", Fbx5Double(camera, "AspectHeight"));
    file.FieldWriteDoubleField("PixelRatio", Fbx5Double(camera, "PixelAspectRatio"));
    file.FieldWriteDoubleField("NearPlane", Fbx5Double(camera, "NearPlane"));
    file.FieldWriteDoubleField("FarPlane", Fbx5Double(camera, "FarPlane"));
    Fbx5WriteIntBoolField(file, "CameraLock", Fbx5Bool(camera, "LockMode"));
    file.FieldWriteStringField("ApertureFormat", ApertureFormatText(Fbx5Int(camera, "FilmFormatIndex")));
    file.FieldWriteIntField("ApertureMode", Fbx5Int(camera, "ApertureMode"));
    // Width comes first, then height; both go into one field and are told apart only by position.
    const double aperture[2] = {Fbx5Double(camera, "FilmWidth"), Fbx5Double(camera, "FilmHeight")};
    file.FieldWriteDoublesField("CameraAperture", aperture, 2);
    file.FieldWriteDoubleField("SqueezeRatio", Fbx5Double(camera, "FilmSqueezeRatio"));
    file.FieldWriteDoubleField("FocalLength", Fbx5Double(camera, "FocalLength"));
    // Despite its name, this field carries the field of view. The film dimensions are in
    // "CameraAperture" above.
    file.FieldWriteDoubleField("Aperture", Fbx5Double(camera, "FieldOfView"));
    file.FieldWriteDoubleField("FieldOfViewXProperty", Fbx5Double(camera, "FieldOfViewX"));
    file.FieldWriteDoubleField("FieldOfViewYProperty", Fbx5Double(camera, "FieldOfViewY"));
    file.FieldWriteDoubleField("OpticalCenterXProperty", Fbx5Double(camera, "OpticalCenterX"));
    file.FieldWriteDoubleField("OpticalCenterYProperty", Fbx5Double(camera, "OpticalCenterY"));
    const char* media = camera.ReadBackgroundMediaName();
    // The field is optional: without a background media name, null or empty, it is left out
    // entirely. The null test has to come before the first character is read.
    if (media != nullptr && *media != '\0') file.FieldWriteStringField("Media", media);
    file.FieldWriteIntField("ViewFrustumPlane", Fbx5Int(camera, "ViewFrustumBackPlaneMode"));
    Fbx5WriteIntBoolField(file, "ForegroundTransparent", Fbx5Bool(camera, "ShowFrontplate"));
    file.FieldWriteDoubleField("BackgroundTreshold", Fbx5Double(camera, "BackgroundAlphaTreshold"));
    file.FieldWriteIntField("DisplayMode", CameraDisplayMode(camera));
    file.FieldWriteDoubleField("ViewFrustumPlaneDistance", Fbx5Double(camera, "BackPlaneDistance"));
    file.FieldWriteIntField("ViewFrustumPlaneDistanceMode", Fbx5Int(camera, "BackPlaneDistanceMode"));
    Fbx5WriteIntBoolField(file, "ViewLookAt", Fbx5Bool(camera, "ViewCameraToLookAt"));
    Fbx5WriteIntBoolField(file, "ViewFrustum", Fbx5Bool(camera, "ViewFrustumNearFarPlane"));
    Fbx5WriteIntBoolField(file, "ShowGrid", Fbx5Bool(camera, "ShowGrid"));
    Fbx5WriteIntBoolField(file, "ShowAzimut", Fbx5Bool(camera, "ShowAzimut"));
    Fbx5WriteIntBoolField(file, "ShowName", Fbx5Bool(camera, "ShowName"));
    Fbx5WriteIntBoolField(file, "ShowInfoOnMoving", Fbx5Bool(camera, "ShowInfoOnMoving"));
    Fbx5WriteIntBoolField(file, "ShowTimeCode", Fbx5Bool(camera, "ShowTimeCode"));
    Fbx5WriteIntBoolField(file, "DisplaySafeArea", Fbx5Bool(camera, "DisplaySafeArea"));
    file.FieldWriteIntField("SafeAreaStyle", Fbx5Int(camera, "SafeAreaDisplayStyle"));
    Fbx5WriteIntBoolField(file, "DisplaySafeAreaOnRender", Fbx5Bool(camera, "DisplaySafeAreaOnRender"));
    Fbx5WriteIntBoolField(file, "ShowAudio", Fbx5Bool(camera, "ShowAudio"));
    WriteDouble3Property(file, "BackGroundColor", camera, "BackgroundColor");
    WriteDouble3Property(file, "AudioColor", camera, "AudioColor");
    Fbx5WriteIntBoolField(file, "UseFrameColor", Fbx5Bool(camera, "UseFrameColor"));
    WriteDouble3Property(file, "FrameColor", camera, "FrameColor");

    file.FieldWriteBegin("CameraAndLens");
    file.FieldWriteBlockBegin();
    // The values of this field and of the two after it have no names of their own, so order and
    // number type are the format: here an int flag, an int, then two doubles. Moving a line
    // changes what a value stands for.
    file.FieldWriteBegin("DepthOfField");
    Fbx5WriteIntBool(file, Fbx5Bool(camera, "UseDepthOfField"));
    file.FieldWriteInt(Fbx5Int(camera, "FocusSource"));
    file.FieldWriteDouble(Fbx5Double(camera, "FocusAngle"));
    file.FieldWriteDouble(Fbx5Double(camera, "FocusDistance"));
    file.FieldWriteEnd();
    file.FieldWriteBegin("Antialiasing");
    Fbx5WriteIntBool(file, Fbx5Bool(camera, "UseAntialiasing"));
    file.FieldWriteInt(Fbx5Int(camera, "AntialiasingMethod"));
    file.FieldWriteDouble(Fbx5Double(camera, "AntialiasingIntensity"));
    file.FieldWriteEnd();
    // Unlike the two fields before it, this one puts its flag last, after the count and the type.
    file.FieldWriteBegin("OverSampling");
    file.FieldWriteInt(Fbx5Int(camera, "FrameSamplingCount"));
    file.FieldWriteInt(Fbx5Int(camera, "FrameSamplingType"));
    Fbx5WriteIntBool(file, Fbx5Bool(camera, "UseAccumulationBuffer"));
    file.FieldWriteEnd();
    Fbx5WriteIntBoolField(file, "UseOverSamplingTime", Fbx5Bool(camera, "UseRealTimeDOFAndAA"));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteCameraSwitcher(const FbxCameraSwitcher& switcher)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("AnimationMode", "Global");
    file.FieldWriteIntField("Version", 100);
    // The name is fixed text rather than the switcher's own name. "CameraId" is the only field in
    // this record whose value is read from the object.
    file.FieldWriteStringField("Name", "Camera Switcher");
    file.FieldWriteIntField("CameraId", Fbx5Int(switcher, "Camera Index"));
    // The files hold this constant int here, for every switcher.
    file.FieldWriteIntField("CameraName", 100);
    return true;
}

bool FbxFileWriter5::WriteLight(const FbxLight& light)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "Light");
    file.FieldWriteStringField("TypeFlags", "Light");
    file.FieldWriteIntField("GeometryVersion", 123);
    file.FieldWriteIntField("LightTypeVersion", 202);
    file.FieldWriteIntField("LightType", Fbx5Int(light, "LightType"));
    Fbx5WriteIntBoolField(file, "CastLight", Fbx5Bool(light, "CastLightOnObject"));
    double color[3];
    // Read directly rather than through ClampedColor, so a component above 1 is written as it
    // stands.
    Fbx5Double3(light, "Color", color, 1.0);
    file.FieldWriteDoublesField("Color", color, 3);
    file.FieldWriteDoubleField("Intensity", Fbx5Double(light, "Intensity", 100.0));
    // The cone is the light's "OuterAngle"; no inner angle is written in this record.
    file.FieldWriteDoubleField("ConeAngle", Fbx5Double(light, "OuterAngle", 45.0));
    file.FieldWriteDoubleField("Fog", Fbx5Double(light, "Fog", 50.0));
    return true;
}

bool FbxFileWriter5::WriteSkeleton(const FbxSkeleton& skeleton)
{
    // Effectors share the root record, so the written "Type" is "Root" for both and the file does
    // not tell them apart. An unlisted kind returns false before any field has been written.
    switch (skeleton.Kind()) {
    case FbxSkeleton::eRoot:
    case FbxSkeleton::eEffector:
        return WriteSkeletonRoot(skeleton);
    case FbxSkeleton::eLimb:
        return WriteSkeletonLimb(skeleton);
    case FbxSkeleton::eLimbNode:
        return WriteSkeletonLimbNode(skeleton);
    default:
        return false;
    }
}

bool FbxFileWriter5::WriteSkeletonRoot(const FbxSkeleton& skeleton)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "Root");
    // This field holds three strings, so it is opened and closed by hand; FieldWriteStringField,
    // used for the other skeleton kinds, writes a single one.
    file.FieldWriteBegin("TypeFlags");
    file.FieldWriteString("Null");
    file.FieldWriteString("Skeleton");
    file.FieldWriteString("Root");
    file.FieldWriteEnd();
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    // Roots carry only a size. The limb and limb node records add a "Color" after it.
    file.FieldWriteDoubleField("Size", Fbx5Double(skeleton, "Size", FbxSkeleton::GetSizeDefault()));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteSkeletonLimb(const FbxSkeleton& skeleton)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "Limb");
    file.FieldWriteStringField("TypeFlags", "Skeleton");
    // The length sits directly in the model block, ahead of "Properties", and only this kind
    // writes it; the limb node record has no length field.
    file.FieldWriteDoubleField("LimbLength", Fbx5Double(skeleton, "LimbLength", FbxSkeleton::GetLimbLengthDefault()));
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteDoubleField("Size", Fbx5Double(skeleton, "Size", FbxSkeleton::GetSizeDefault()));
    WriteColor3(file, "Color", ClampedColor(skeleton));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteSkeletonLimbNode(const FbxSkeleton& skeleton)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "LimbNode");
    file.FieldWriteStringField("TypeFlags", "Skeleton");
    file.FieldWriteBegin("Properties");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteDoubleField("Size", Fbx5Double(skeleton, "Size", FbxSkeleton::GetSizeDefault()));
    WriteColor3(file, "Color", ClampedColor(skeleton));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// The parameter is unnamed because the record is constant: both fields are fixed text and nothing
// is read from the attribute. "TypeFlags" matches that of WriteMarker, so "Type" is what separates
// the two records.
bool FbxFileWriter5::WriteOpticalReference(const FbxNodeAttribute&)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "Optical");
    file.FieldWriteStringField("TypeFlags", "Marker");
    return true;
}

} // namespace Tessarine::fbx
