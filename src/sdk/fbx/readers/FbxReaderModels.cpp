// Models and node attributes of FBX 7 and FBX 6 files, generic nodes and global settings.
//
// A "Model" record fills the node the objects dispatch created; its attribute is a record of its own in FBX 7
// ("NodeAttribute", attached later by the connections) and may sit inside the model record in FBX 6. Older files
// kept some attribute values in named fields outside the property block: they are read first, so that a property
// record of the block wins.
#include "sdk/fbx/readers/FbxReaderModels.h"

#include "sdk/fbx/geometry/FbxCachedEffect.h"

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxObjectCreation.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxLodGroup.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Both options matter only to the embedded content of stereo cameras. Extraction is on and the
// folder empty when the settings say nothing.
constexpr const char* kExtractEmbeddedOption = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
constexpr const char* kExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// An object without the property is left as it is, so callers can name a property without testing
// for it first.
void SetDoubleProperty(FbxObject& object, const char* name, double value)
{
    FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) property.SetDouble(value);
}

// The value must point to three doubles; as above, a missing property is skipped without a status.
void SetDouble3Property(FbxObject& object, const char* name, const double* value)
{
    FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) property.SetDouble3(value);
}

void GetDouble3Property(const FbxObject& object, const char* name, double* out)
{
    // Zeroing first gives a missing property the vector 0, 0, 0, so callers can compare or save
    // the result without a validity flag.
    out[0] = out[1] = out[2] = 0.0;
    FbxObjectProperty property = object.FindProperty(name);
    if (property.IsValid()) property.GetDouble3(out);
}

// The field's three doubles into the property when the field exists.
void ReadDouble3IntoProperty(FbxFieldFile& file, const char* field, FbxObject& object, const char* name)
{
    // An absent field leaves the property with the value it already had; no default is written
    // over it.
    if (!file.FieldReadBegin(field)) return;
    double value[3];
    file.FieldReadDouble3(value);
    file.FieldReadEnd();
    SetDouble3Property(object, name, value);
}

// "Size" of the "Properties" block into "Size"; "Properties" that cannot be entered is left unread.
void ReadSizeInPropertiesBlock(FbxFieldFile& file, FbxObject& object, bool withColor)
{
    // Every successful FieldReadBegin needs its FieldReadEnd, including when the block inside
    // cannot be entered, so the outer end stands outside the block test.
    if (!file.FieldReadBegin("Properties")) return;
    if (file.FieldReadBlockBegin()) {
        if (file.FieldReadBegin("Size")) {
            SetDoubleProperty(object, "Size", file.FieldReadDouble());
            file.FieldReadEnd();
        }
        // The cast below holds because withColor is passed as true only by the limb and limb node
        // cases, whose object is a skeleton; nulls and roots pass false.
        if (withColor && file.FieldReadBegin("Color")) {
            double rgb[3];
            file.FieldReadDouble3(rgb);
            file.FieldReadEnd();
            // The record holds three components, so alpha is fixed at 1.
            static_cast<FbxSkeleton&>(object).WriteLimbNodeColor(FbxRgbaValue{rgb[0], rgb[1], rgb[2], 1.0});
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// 1.5 becomes 1 and -0.2 becomes 0; a NaN fails both comparisons and comes back unchanged.
double Clamp01(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

// The attribute's properties whose names and types the node also holds take the node's values.
void CopyNodeValuesToAttribute(FbxNode& node, FbxObject& attribute)
{
    // In FBX 6 the property block of a model is read onto the node, so attribute values arrive
    // there first and are carried over here. A property the node lacks, or holds with another
    // type, keeps the attribute's own value.
    for (FbxObjectProperty property = attribute.GetFirstProperty(); property.IsValid();
         property = attribute.GetNextProperty(property)) {
        FbxValueType type;
        property.GetDataType(type);
        const FbxObjectProperty onNode = node.FindProperty(property.GetNameChars(), type, true);
        if (onNode.IsValid()) property.CopyValue(onNode);
    }
}

// Skeleton kinds and marker types by subtype; -1 when the subtype is none of them.
int SkeletonKind(const char* subtype)
{
    // The compare is exact and case counts. Callers test the result for >= 0, so the kinds must
    // stay non-negative to be told from -1.
    if (std::strcmp(subtype, "Root") == 0) return FbxSkeleton::eRoot;
    if (std::strcmp(subtype, "Limb") == 0) return FbxSkeleton::eLimb;
    if (std::strcmp(subtype, "LimbNode") == 0) return FbxSkeleton::eLimbNode;
    if (std::strcmp(subtype, "Effector") == 0) return FbxSkeleton::eEffector;
    return -1;
}

int MarkerType(const char* subtype)
{
    // "OpticalMarker" is a marker type, while plain "Optical" is a class of its own in
    // AttributeClass.
    if (std::strcmp(subtype, "Marker") == 0) return FbxMarker::eStandard;
    if (std::strcmp(subtype, "OpticalMarker") == 0) return FbxMarker::eOptical;
    if (std::strcmp(subtype, "FKEffector") == 0) return FbxMarker::eEffectorFK;
    if (std::strcmp(subtype, "IKEffector") == 0) return FbxMarker::eEffectorIK;
    return -1;
}

// The class of a subtype with its own row (FBX 7 and 6 alike); an invalid handle for the others.
FbxClassHandle AttributeClass(const char* subtype)
{
    // "Mesh", "Nurb" and "Patch" have no row here and give an invalid handle; FBX 6 model records
    // handle them before asking. Creation and field reading both depend on this table, so a new
    // subtype needs its fields handled in ReadAttributeRowFields as well.
    if (std::strcmp(subtype, "LodGroup") == 0) return FbxLODGroup::StaticClassId();
    if (std::strcmp(subtype, "Null") == 0) return FbxNull::StaticClassId();
    if (std::strcmp(subtype, "Light") == 0) return FbxLight::StaticClassId();
    if (std::strcmp(subtype, "Camera") == 0) return FbxCamera::StaticClassId();
    if (std::strcmp(subtype, "CameraStereo") == 0) return FbxCameraStereo::StaticClassId();
    if (std::strcmp(subtype, "CameraSwitcher") == 0) return FbxCameraSwitcher::StaticClassId();
    if (std::strcmp(subtype, "Optical") == 0) return FbxOpticalReference::StaticClassId();
    if (MarkerType(subtype) >= 0) return FbxMarker::StaticClassId();
    if (SkeletonKind(subtype) >= 0) return FbxSkeleton::StaticClassId();
    return FbxClassHandle();
}

// The older fields of the attribute's row, read before its property block (both versions).
void ReadAttributeRowFields(FbxFieldFile& file, FbxObject& object, const char* subtype, bool version7)
{
    // The casts below are unchecked: the object must have been created from the class
    // AttributeClass gives for this same subtype.
    const int kind = SkeletonKind(subtype);
    if (kind >= 0) {
        ReadSkeletonFields(file, static_cast<FbxSkeleton&>(object), kind);
        return;
    }
    const int markerType = MarkerType(subtype);
    if (markerType >= 0) {
        // The type is set before the fields are read, because ReadMarkerOldProperties asks the
        // marker for it to decide whether the IK fields apply.
        static_cast<FbxMarker&>(object).SetMarkerType(markerType);
        ReadMarkerOldProperties(file, static_cast<FbxMarker&>(object), version7);
    } else if (std::strcmp(subtype, "Null") == 0) {
        ReadNullOldProperties(file, static_cast<FbxNull&>(object));
    } else if (std::strcmp(subtype, "Camera") == 0) {
        ReadCameraOldFields(file, static_cast<FbxCamera&>(object));
    } else if (std::strcmp(subtype, "CameraStereo") == 0) {
        // The value is read and dropped; a stereo camera's data comes from its property block.
        file.FieldReadIntField("Version", 0);
    } else if (std::strcmp(subtype, "CameraSwitcher") == 0) {
        ReadCameraSwitcherFields(file, static_cast<FbxCameraSwitcher&>(object));
    } else if (!version7 && std::strcmp(subtype, "Light") == 0) {
        // An FBX 7 light takes nothing from older fields. "LodGroup" and "Optical" match no branch
        // in either version, so they too rely on properties alone.
        ReadLightOldFields6(file, static_cast<FbxLight&>(object));
    }
}

FbxText ExtractFolder(FbxIOSettings* settings)
{
    // Null settings give the same empty text as an option that was never set;
    // ReadStereoPrecompContent turns that into a null folder.
    return settings ? settings->GetTextOption(kExtractFolderOption, "") : FbxText("");
}

} // namespace

// ---- Shared field readers ----

void ReadModelVersionAndFlags(FbxFieldFile& file, FbxNode& node)
{
    // A missing version counts as 100 and so marks the node as legacy: 231 is legacy, 232 is not.
    if (file.FieldReadIntField("Version", 100) < 232) node.SetLegacyModel(true);

    // The field is read but its text is dropped; nothing on the node changes.
    if (file.FieldReadBegin("Hidden")) {
        file.FieldReadText();
        file.FieldReadEnd();
    }
    int32_t shading = 0;
    if (file.FieldReadBegin("Shading")) {
        // Only one character decides the mode. A missing field or another letter leaves 0, which
        // is still assigned below, so an earlier mode on the node does not survive.
        switch (file.FieldReadCharacter()) {
        case 'W':
            shading = 1;
            break;
        case 'F':
            shading = 2;
            break;
        case 'Y':
            shading = 3;
            break;
        case 'T':
            shading = 4;
            break;
        case 'U':
            shading = 5;
            break;
        default:
            break;
        }
        file.FieldReadEnd();
    }
    node.AssignShadingMode(shading);

    // The text must match exactly; an absent or unknown value turns culling off.
    const FbxText culling = file.FieldReadTextField("Culling", "");
    int32_t cullingType = FbxNode::CullingOff;
    if (std::strcmp(culling.GetChars(), "CullingOnCCW") == 0) cullingType = FbxNode::CullingOnCCW;
    else if (std::strcmp(culling.GetChars(), "CullingOnCW") == 0) cullingType = FbxNode::CullingOnCW;
    node.SetCullingType(cullingType);

    // Absent rotations are written as zero rather than left alone, and the fourth component is set
    // to 0 in both.
    const double zero[3] = {0, 0, 0};
    double rotation[3];
    file.FieldReadDouble3Field("PostTargetRotation", rotation, zero);
    node.SetPostTargetRotation(FbxVec4d(rotation[0], rotation[1], rotation[2], 0.0));
    file.FieldReadDouble3Field("UpTargetRotation", rotation, zero);
    node.SetUpTargetRotation(FbxVec4d(rotation[0], rotation[1], rotation[2], 0.0));
}

void ReadSkeletonFields(FbxFieldFile& file, FbxSkeleton& skeleton, int kind)
{
    // The kind comes first: the limb colour is written only for limbs and limb nodes.
    skeleton.SetKind(kind);
    // An effector falls to the default case: its kind is set and no further field is read.
    switch (kind) {
    case FbxSkeleton::eRoot:
        ReadSizeInPropertiesBlock(file, skeleton, false);
        break;
    case FbxSkeleton::eLimb:
        // The length stands directly in the record, outside the "Properties" block that holds the
        // size and colour.
        if (file.FieldReadBegin("LimbLength")) {
            SetDoubleProperty(skeleton, "LimbLength", file.FieldReadDouble());
            file.FieldReadEnd();
        }
        ReadSizeInPropertiesBlock(file, skeleton, true);
        break;
    case FbxSkeleton::eLimbNode:
        // The two layouts exclude each other: with a "Properties" block its size is taken
        // unscaled, and a "Size" directly in the record is ignored. Without the block, a stored
        // 1.5 becomes 150.
        if (file.FieldInstanceCount("Properties") > 0) {
            ReadSizeInPropertiesBlock(file, skeleton, true);
        } else if (file.FieldReadBegin("Size")) {
            // Older limb nodes kept their size in hundredths.
            SetDoubleProperty(skeleton, "Size", file.FieldReadDouble() * 100.0);
            file.FieldReadEnd();
        }
        break;
    default:
        break;
    }
}

void ReadNullOldProperties(FbxFieldFile& file, FbxNull& null) { ReadSizeInPropertiesBlock(file, null, false); }

// Must run after SetMarkerType. Look, size, colour and label come from "Properties" or, for the
// colour alone, from channels; the IK fields are then read from the record itself.
void ReadMarkerOldProperties(FbxFieldFile& file, FbxMarker& marker, bool version7)
{
    const FbxRgbaValue current = marker.ReadDefaultColor();
    // The marker's current colour is the fallback for components the file omits. Only this
    // starting colour is clamped; components from the file replace it as they are.
    double color[3] = {Clamp01(current.red), Clamp01(current.green), Clamp01(current.blue)};

    if (file.FieldReadBegin("Properties")) {
        if (file.FieldReadBlockBegin()) {
            int32_t look = 0;
            // The current value is handed over as the default, so an absent field writes back what
            // the marker already had. Size and ShowLabel work the same way.
            marker.Look.Get(look);
            marker.Look.Set(file.FieldReadIntField("Look", look));
            double size = 0.0;
            marker.Size.Get(size);
            marker.Size.Set(file.FieldReadDoubleField("Size", size));
            if (file.FieldReadBegin("Color")) {
                file.FieldReadDouble3(color);
                file.FieldReadEnd();
            }
            ReadDouble3IntoProperty(file, "IKPivot", marker, "IKPivot");
            bool showLabel = false;
            marker.ShowLabel.Get(showLabel);
            marker.ShowLabel.Set(file.FieldReadIntField("ShowLabel", showLabel ? 1 : 0) != 0);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    } else {
        // Older markers keep their colour in a "Color" channel with "X", "Y", "Z" children.
        while (file.FieldReadBegin("Channel")) {
            // Names are compared without their prefix; channels other than "Color" are closed and
            // passed over.
            const bool isColor = std::strcmp(FbxObject::StripNamePrefix(file.FieldReadText()), "Color") == 0;
            if (isColor) {
                if (file.FieldReadBlockBegin()) {
                    while (file.FieldReadBegin("Channel")) {
                        const char* axis = FbxObject::StripNamePrefix(file.FieldReadText());
                        // Channels with another axis name give -1 and their block is not entered.
                        const int component = std::strcmp(axis, "X") == 0   ? 0
                                              : std::strcmp(axis, "Y") == 0 ? 1
                                              : std::strcmp(axis, "Z") == 0 ? 2
                                                                            : -1;
                        if (component >= 0 && file.FieldReadBlockBegin()) {
                            // A channel without "Default" keeps the component it had, so a file
                            // with only "X" changes red and leaves green and blue.
                            color[component] = file.FieldReadDoubleField("Default", color[component]);
                            file.FieldReadBlockEnd();
                        }
                        file.FieldReadEnd();
                    }
                    file.FieldReadBlockEnd();
                }
                // The break skips the FieldReadEnd at the foot of the loop, so the channel has to
                // be closed here to keep begins and ends paired.
                file.FieldReadEnd();
                break;
            }
            file.FieldReadEnd();
        }
        // The loop moves through the "Channel" fields one after another. Rewinding returns the
        // block to its start for the IK fields below and for the readers that follow.
        file.FieldReadRewindBlock();
    }
    // This runs whether or not a colour was found, so a marker with no stored colour gets its
    // clamped current one, with alpha 1.
    marker.WriteDefaultColor(FbxRgbaValue{color[0], color[1], color[2], 1.0});

    // The remaining fields belong to IK effectors; other marker types are finished here.
    if (marker.GetMarkerType() != FbxMarker::eEffectorIK) return;
    marker.WriteIKReachTranslation(file.FieldReadDoubleField("IKReachTranslation", 0.0));
    marker.WriteIKReachRotation(file.FieldReadDoubleField("IKReachRotation", 0.0));
    // The order matters: the two reach properties come first because FBX 6 handles only those, and
    // ikCount cuts the list after them. FBX 7 takes all four.
    FbxObjectProperty ikProperties[] = {marker.GetIKReachTranslationProperty(), marker.GetIKReachRotationProperty(),
                                        marker.GetIKPullProperty(), marker.GetIKPullHipsProperty()};
    const int ikCount = version7 ? 4 : 2;
    if (version7) {
        marker.WriteIKPull(file.FieldReadDoubleField("IKPull", 0.0));
        marker.WriteIKPullHips(file.FieldReadDoubleField("IKPullHips", 0.0));
    }
    // Setting the IK type makes the four properties; they are animatable whatever the file says.
    for (int i = 0; i < ikCount; ++i) {
        // A handle that is not valid is skipped, so a marker lacking one of the properties still
        // gets the flag on the rest.
        if (ikProperties[i].IsValid()) ikProperties[i].ModifyFlag(kPropertyAnimatable, true);
    }
}

void ReadCameraOldFields(FbxFieldFile& file, FbxCamera& camera)
{
    file.FieldReadIntField("Version", 0);
    // Two fields are named differently from their properties: "Up" fills "UpVector" and "LookAt"
    // fills "InterestPosition". These three vectors keep their values when the field is absent.
    ReadDouble3IntoProperty(file, "Position", camera, "Position");
    ReadDouble3IntoProperty(file, "Up", camera, "UpVector");
    ReadDouble3IntoProperty(file, "LookAt", camera, "InterestPosition");
    FbxObjectProperty property = camera.FindProperty("ShowInfoOnMoving");
    // From here on an absent field writes its default over the present value: true here, then
    // false for ShowAudio, green for AudioColor and 1 for OrthoZoom.
    if (property.IsValid()) property.SetBool(file.FieldReadBoolField("ShowInfoOnMoving", true));
    property = camera.FindProperty("ShowAudio");
    if (property.IsValid()) property.SetBool(file.FieldReadBoolField("ShowAudio", false));
    const double green[3] = {0.0, 1.0, 0.0};
    double audioColor[3];
    file.FieldReadDouble3Field("AudioColor", audioColor, green);
    SetDouble3Property(camera, "AudioColor", audioColor);
    SetDoubleProperty(camera, "OrthoZoom", file.FieldReadDoubleField("CameraOrthoZoom", 1.0));
}

void ReadLightOldFields6(FbxFieldFile& file, FbxLight& light)
{
    // Version 202 and later reads the four values in this block; 201, or no version at all, leaves
    // them to the property block. Inside, an absent number is written as 0, while an absent colour
    // changes nothing.
    if (file.FieldReadIntField("LightTypeVersion", 0) > 201) {
        ReadDouble3IntoProperty(file, "Color", light, "Color");
        light.Intensity.Set(file.FieldReadDoubleField("Intensity", 0.0));
        light.OuterAngle.Set(file.FieldReadDoubleField("ConeAngle", 0.0));
        light.Fog.Set(file.FieldReadDoubleField("Fog", 0.0));
    }
    // These two are written for every version, as type 0 and casting on when the fields are
    // absent.
    light.LightType.Set(file.FieldReadIntField("LightType", 0));
    light.CastLightOnObject.Set(file.FieldReadBoolField("CastLight", true));
}

// Call this after the properties are read, since both file names come from them. A null or empty
// folder means no folder was chosen.
void ReadStereoPrecompContent(FbxFieldFile& file, FbxObject& stereoCamera, bool extract, const char* folder)
{
    FbxText fileName;
    FbxText relativeName;
    FbxObjectProperty property = stereoCamera.FindProperty("PrecompFileName");
    if (property.IsValid()) fileName = property.GetText();
    property = stereoCamera.FindProperty("RelativePrecompFileName");
    if (property.IsValid()) relativeName = property.GetText();
    // Without both names there is no target for the data, so the field is not opened at all.
    if (!extract || fileName.IsEmpty() || relativeName.IsEmpty()) return;
    if (!file.FieldReadBegin("PrecompFileContent")) return;
    // The container confines the write to the media folder; the camera keeps its names.
    const char* mediaFolder = file.GetMediaFolder(true, (folder && folder[0]) ? folder : nullptr);
    // The outcome is not checked: content that could not be extracted does not make the camera's
    // record fail.
    file.FieldReadEmbeddedFile(fileName, relativeName, mediaFolder, nullptr);
    file.FieldReadEnd();
}

// ---- FBX 7 ----

bool ReadNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    auto& node = static_cast<FbxNode&>(object);
    ReadModelVersionAndFlags(*reader.container, node);
    reader.AdvanceProgress(&node);
    // Properties come after the older fields so that they win, and before the pivots and limits,
    // which are loaded from them.
    ReadProperties70(reader, &node);
    node.LoadPivotsAndLimitsFromProperties();
    return true;
}

FbxObject* CreateNodeAttribute7(FbxFileReader7Private& reader, const FbxObjectRecord& record)
{
    // A record without an id creates nothing, whatever its subtype.
    if (record.id == 0) return nullptr;
    const char* subtype = record.subtype ? record.subtype : "";
    // Cached effects have a row in FBX 7 files only.
    const FbxClassHandle classId =
            std::strcmp(subtype, "CachedEffect") == 0 ? FbxCachedEffect::StaticClassId() : AttributeClass(subtype);
    if (classId.IsValid()) {
        // Lights alone pass a class name of their own; the other classes pass empty text.
        const char* className = std::strcmp(subtype, "Light") == 0 ? "ADSKLightDefinition" : "";
        return CreateOrCloneObjectOfClass(reader.manager, classId, record.name, record.reference, reader.templates,
                                          className);
    }
    // A subtype without a row gets a class registered at run time under "NodeAttribute", so its
    // properties can still be read. Null is returned only if that gives no valid class.
    const FbxClassHandle runtimeClass = FindOrRegisterObjectClass("NodeAttribute", subtype, reader.manager);
    if (!runtimeClass.IsValid()) return nullptr;
    return CreateObjectOfClass(reader.manager, record.name, record.reference, runtimeClass, reader.templates);
}

bool ReadNodeAttribute7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record)
{
    const char* subtype = record.subtype ? record.subtype : "";
    // Cached effects and run-time classes have no row, so they go straight to their properties;
    // the casts in the row reader would not fit them.
    if (AttributeClass(subtype).IsValid()) ReadAttributeRowFields(*reader.container, object, subtype, true);
    reader.AdvanceProgress(&object);
    ReadProperties70(reader, &object);
    // The file names are properties, so this has to follow ReadProperties70. The folder text is a
    // temporary that lives until the call returns.
    if (std::strcmp(subtype, "CameraStereo") == 0) {
        ReadStereoPrecompContent(*reader.container, object, reader.BoolOption(kExtractEmbeddedOption, true),
                                 ExtractFolder(reader.settings).GetChars());
    }
    return true;
}

bool ReadGlobalSettings(FbxFileReader7Private& reader, FbxGlobalSettings& settings)
{
    // The version is read but decides nothing; all settings come from the property block.
    reader.container->FieldReadIntField("Version", 1000);
    reader.AdvanceProgress(&settings);
    ReadProperties70(reader, &settings);
    return true;
}

bool ReadGenericNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord&)
{
    reader.container->FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    ReadProperties70(reader, &object);
    return true;
}

// ---- FBX 6 ----

FbxSavedCameraVectors& SavedCameraVectors(FbxReaderContext6& reader) { return reader.savedCameraVectors; }

// After a reset, and until another camera is read, a producer camera is compared with the struct's
// initial vectors.
void ResetSavedCameraVectors(FbxReaderContext6& reader) { reader.savedCameraVectors = FbxSavedCameraVectors(); }

namespace {

// An FBX 6 camera's vectors, after its older fields, become the reader's saved vectors.
void SaveCameraVectors(FbxReaderContext6& reader, const FbxObject& camera)
{
    // Both callers run this before the property block is read, so the saved vectors come from the
    // older fields, or from what the new camera held where those are absent.
    FbxSavedCameraVectors& saved = SavedCameraVectors(reader);
    GetDouble3Property(camera, "Position", saved.position);
    GetDouble3Property(camera, "UpVector", saved.up);
    GetDouble3Property(camera, "InterestPosition", saved.interest);
}

} // namespace

// Creates an attribute from the current block and registers it under its full name. Null means the
// subtype has no row or the object could not be created. The properties are left to the caller.
FbxObject* ReadNodeAttribute6(FbxReaderContext6& reader, const char* subtype, const char* name, const char* fullName,
                              FbxObject* reference)
{
    FbxFieldFile& file = *reader.container;
    FbxObject* object = nullptr;
    // The compare leaves just three texts, so the first letter is enough to tell them apart below;
    // "Patch" takes the last branch.
    if (std::strcmp(subtype, "Mesh") == 0 || std::strcmp(subtype, "Nurb") == 0 || std::strcmp(subtype, "Patch") == 0) {
        // The geometry is read from the model's own block (its property block is the model's) and is returned
        // whatever its reader answers.
        if (subtype[0] == 'M') {
            auto* mesh = static_cast<FbxMesh*>(CreateOrCloneObjectOfClass(reader.manager, FbxMesh::StaticClassId(),
                                                                          name, reference, reader.templates, ""));
            if (mesh != nullptr) ReadMeshContent6(reader, *mesh);
            object = mesh;
        } else if (subtype[0] == 'N') {
            auto* nurbs = static_cast<FbxNurbs*>(CreateOrCloneObjectOfClass(reader.manager, FbxNurbs::StaticClassId(),
                                                                            name, reference, reader.templates, ""));
            if (nurbs != nullptr) ReadNurbs6(reader, *nurbs);
            object = nurbs;
        } else {
            auto* patch = static_cast<FbxPatch*>(CreateOrCloneObjectOfClass(reader.manager, FbxPatch::StaticClassId(),
                                                                            name, reference, reader.templates, ""));
            if (patch != nullptr) ReadPatch6(reader, *patch);
            object = patch;
        }
    } else {
        const FbxClassHandle classId = AttributeClass(subtype);
        // An unknown subtype, including the empty one, is normal for a model without an attribute;
        // the caller then clears accept.
        if (!classId.IsValid()) return nullptr;
        const char* className = std::strcmp(subtype, "Light") == 0 ? "ADSKLightDefinition" : "";
        object = CreateOrCloneObjectOfClass(reader.manager, classId, name, reference, reader.templates, className);
        if (object != nullptr) {
            ReadAttributeRowFields(file, *object, subtype, false);
            // Only the plain "Camera" subtype replaces the saved vectors; a stereo camera or a
            // switcher leaves them alone.
            if (std::strcmp(subtype, "Camera") == 0) SaveCameraVectors(reader, *object);
        }
    }
    // Registering the full name, prefix included, lets a later model that names the same attribute
    // share this object instead of creating a second one. Nameless attributes are not registered.
    if (object != nullptr && fullName != nullptr && fullName[0] != 0) MapObject(reader, fullName, object);
    return object;
}

// Sets the node's attribute by sharing a known one or by reading a new one from the block. accept
// ends true only when a new attribute was attached, and ReadNode6 passes it on to ReadProperties6.
// False is returned only when the name belongs to an object that is not an attribute.
bool ReadModelAttribute6(FbxReaderContext6& reader, FbxNode& node, const char* subtype, bool& accept,
                         FbxReferenceList* references)
{
    FbxFieldFile& file = *reader.container;
    accept = true;
    const FbxText ref = file.FieldReadTextField("NodeAttributeRefTo", "");
    const FbxText name = file.FieldReadTextField("NodeAttributeName", "");
    FbxObject* source = nullptr;
    if (!name.IsEmpty()) {
        // A name without a reference may mean an attribute already read. If it is known, it is
        // attached as it is and this block's attribute fields stay unread; if not, a new one is
        // read below.
        if (ref.IsEmpty()) {
            FbxObject* known = FindObjectByFullName(reader, name.GetChars());
            if (known != nullptr) {
                accept = false;
                if (!known->Is(FbxNodeAttribute::StaticClassId())) return false;
                node.SetNodeAttribute(static_cast<FbxNodeAttribute*>(known));
                return true;
            }
        } else if (references != nullptr) {
            // An entry that is not external is looked up among the objects of this file, an
            // external one brings its resolved object. A reference missing from the list leaves
            // source null, and the attribute is created without one.
            const FbxReferenceEntry* entry = references->Find(ref.GetChars());
            if (entry != nullptr && !entry->external) source = FindObjectByFullName(reader, ref.GetChars());
            else if (entry != nullptr) source = entry->resolved;
        }
    }
    FbxObject* attribute =
            ReadNodeAttribute6(reader, subtype, FbxObject::StripNamePrefix(name.GetChars()), name.GetChars(), source);
    // A null result and an object of another class both leave the node without a new attribute.
    if (attribute != nullptr && attribute->Is(FbxNodeAttribute::StaticClassId())) {
        node.SetNodeAttribute(static_cast<FbxNodeAttribute*>(attribute));
    } else {
        accept = false;
    }
    return true;
}

bool ReadNode6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record)
{
    FbxFieldFile& file = *reader.container;
    auto& node = static_cast<FbxNode&>(object);
    ReadModelVersionAndFlags(file, node);
    bool accept = false;
    // The returned value is not used: after a failure the node still reads its own properties,
    // with accept false.
    ReadModelAttribute6(reader, node, record.subtype ? record.subtype : "", accept, record.references);
    reader.AdvanceProgress(&node);
    ReadProperties6(reader, node, accept);
    node.LoadPivotsAndLimitsFromProperties();

    FbxNodeAttribute* attribute = node.GetNodeAttribute();
    // A model without an attribute is complete at this point.
    if (attribute == nullptr) return true;
    // This must follow ReadProperties6, which fills the node, and precede the stereo content,
    // whose file names are looked up on the attribute.
    CopyNodeValuesToAttribute(node, *attribute);
    // Embedded content is looked for only when the file is binary.
    if (file.IsBinary() && attribute->GetAttributeType() == 8) {
        ReadStereoPrecompContent(file, *attribute, reader.BoolOption(kExtractEmbeddedOption, true),
                                 ExtractFolder(reader.settings).GetChars());
    }
    // Producer cameras take the vectors of the reader's last camera.
    FbxCamera* camera = node.GetCamera();
    if (camera != nullptr && IsProducerCameraName(node.GetName())) {
        // If this record has just created its own camera, the saved vectors are that camera's
        // older fields, which thus win over its property block. With a shared attribute they
        // belong to whichever camera was read last.
        const FbxSavedCameraVectors& saved = SavedCameraVectors(reader);
        double position[3];
        GetDouble3Property(*camera, "Position", position);
        // Position alone decides, by exact comparison. With a camera at 0, 0, 0 and a saved
        // position of 0, 100, 0, all three vectors are replaced; with equal positions, up and
        // interest stay even if they differ.
        if (position[0] != saved.position[0] || position[1] != saved.position[1] || position[2] != saved.position[2]) {
            SetDouble3Property(*camera, "Position", saved.position);
            SetDouble3Property(*camera, "UpVector", saved.up);
            SetDouble3Property(*camera, "InterestPosition", saved.interest);
        }
    }
    return true;
}

FbxObject* CreateNodeAttribute6(FbxReaderContext6& reader, const FbxObjectRecord& record)
{
    const char* subtype = record.subtype ? record.subtype : "";
    // Geometry rows are read from model records only; a "NodeAttribute" record gets the attribute rows.
    if (!AttributeClass(subtype).IsValid()) return nullptr;
    const char* className = std::strcmp(subtype, "Light") == 0 ? "ADSKLightDefinition" : "";
    return CreateOrCloneObjectOfClass(reader.manager, AttributeClass(subtype), record.name, record.reference,
                                      reader.templates, className);
}

// Fills an object made by CreateNodeAttribute6, where the overload above creates its own. The
// order is the same: older fields first, then the saved vectors, then the properties.
bool ReadNodeAttribute6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record)
{
    const char* subtype = record.subtype ? record.subtype : "";
    ReadAttributeRowFields(*reader.container, object, subtype, false);
    if (std::strcmp(subtype, "Camera") == 0) SaveCameraVectors(reader, object);
    // Model records refer to the attribute by this name, and ReadModelAttribute6 finds it through
    // the same map.
    if (record.fullName != nullptr && record.fullName[0] != 0) MapObject(reader, record.fullName, &object);
    reader.AdvanceProgress(&object);
    // The property block belongs to the attribute itself here, so accept is simply true.
    ReadProperties6(reader, object, true);
    return true;
}

bool ReadGenericNode6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    reader.container->FieldReadIntField("Version", 100);
    reader.AdvanceProgress(&object);
    ReadProperties6(reader, object, true);
    return true;
}

bool ReadGlobalSettings6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    reader.container->FieldReadIntField("Version", 1000);
    reader.AdvanceProgress(&object);
    ReadProperties6(reader, object, true);
    return true;
}

// Works in two passes: the first cleans the texture names and notes which file each media name
// stands for, the second gives those files to cameras and lights. One pass would miss a texture
// listed after the camera that uses it.
bool ResolveMediaReferences6(FbxReaderContext6& reader, FbxDocument* document)
{
    if (document == nullptr) return true;
    FbxStringList fileNames;
    FbxStringList mediaNames;
    const FbxObjectProperty& root = document->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr || !source->Is(FbxFileTexture::StaticClassId())) continue;
        auto* texture = static_cast<FbxFileTexture*>(source);
        const FbxText cleaned = FbxPathTools::CleanFileName(texture->GetFileName());
        texture->SetFileName(cleaned.GetChars());
        // A relative name from the file is kept; only an empty one is worked out, from the cleaned
        // name and the folder of the file being read.
        if (texture->GetRelativeFileName()[0] == 0 && reader.container != nullptr) {
            texture->AssignRelativeFileName(reader.container->MakeRelativeToFileFolder(cleaned.GetChars()));
        }
        // The two lists run in parallel: entry i of one belongs to entry i of the other, so they
        // must be added to together.
        fileNames.Add(cleaned.GetChars());
        mediaNames.Add(texture->MediaNameText().GetChars());
    }
    // Cameras and lights are updated only in a scene; any other document is done once its textures
    // are cleaned.
    if (!document->Is(FbxScene::StaticClassId())) return true;
    // The first texture with the media name wins when several share it. The returned pointer
    // belongs to fileNames, which must not change during the second pass.
    auto fileOfMedia = [&](const char* media) -> const char* {
        // An empty media name is refused, so a camera without media does not match a texture whose
        // own media name is empty.
        if (media == nullptr || media[0] == 0) return nullptr;
        for (int i = 0; i < mediaNames.GetCount(); ++i) {
            if (std::strcmp(mediaNames.GetStringAt(i), media) == 0) return fileNames.GetStringAt(i);
        }
        return nullptr;
    };
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source == nullptr) continue;
        if (source->Is(FbxCamera::StaticClassId())) {
            auto* camera = static_cast<FbxCamera*>(source);
            // Without a match the camera keeps the file name it had; background and foreground are
            // looked up separately.
            if (const char* file = fileOfMedia(camera->ReadBackgroundMediaName())) {
                camera->WriteBackgroundFileName(file);
            }
            if (const char* file = fileOfMedia(camera->ReadForegroundMediaName())) {
                camera->WriteForegroundFileName(file);
            }
        } else if (source->Is(FbxLight::StaticClassId())) {
            auto* light = static_cast<FbxLight*>(source);
            // The light's FileName holds a media name until this point and is replaced by the file
            // it stands for; a text that matches no texture stays.
            FbxText media;
            light->FileName.Get(media);
            if (const char* file = fileOfMedia(media.GetChars())) light->FileName.Set(FbxText(file));
        }
    }
    return true;
}

} // namespace Tessarine::fbx
