// FBX 5 "Model" records: visibility, shading, culling, targets, children, the attribute named by "Type" with its
// own fields (cameras, lights, switchers, nulls, markers, skeletons, meshes, surfaces), limits and pivots.
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/readers/FbxReaderProperties.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"

#include "sdk/fbx/animation/FbxChannelNode.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

#include <cstring>
#include <strings.h>

namespace Tessarine::fbx {

namespace {

// The three setters look the property up by name and write only when the object has it. A name the
// object doesn't know is skipped without an error, so a misspelt property name here loses the
// value silently.
void Reader5SetDouble(FbxObject& object, const char* property, double value)
{
    FbxObjectProperty p = object.FindProperty(property);
    if (p.IsValid()) p.SetDouble(value);
}

void Reader5SetInt(FbxObject& object, const char* property, int32_t value)
{
    FbxObjectProperty p = object.FindProperty(property);
    if (p.IsValid()) p.SetInt(value);
}

void Reader5SetBool(FbxObject& object, const char* property, bool value)
{
    FbxObjectProperty p = object.FindProperty(property);
    if (p.IsValid()) p.SetBool(value);
}

// The int of the last field of that name in the current block; the fallback without one.
int32_t Reader5LastInt(FbxFieldFile& file, const char* name, int32_t fallback)
{
    // Instances are counted from zero, so with two fields of that name the one at index 1 is read.
    // When no instance exists or the field can't be opened, nothing was begun and no FieldReadEnd
    // is due.
    const int count = file.FieldInstanceCount(name);
    if (count <= 0 || !file.FieldReadBeginAt(name, count - 1)) return fallback;
    const int32_t value = file.FieldReadInt();
    file.FieldReadEnd();
    return value;
}

// Gives the one-based position of the name in the table, by exact, case-sensitive match: "PAL" is
// at index 2 and yields 3, "Full Screen" yields 10. A name not in the table yields 0. The table
// order is therefore part of the result, and the loop bound has to follow the table length.
int32_t Reader5CameraFormat(const char* text)
{
    static constexpr const char* kNames[] = {"D1 NTSC", "NTSC",    "PAL",     "D1 PAL",  "HD",
                                             "640x480", "320x200", "320x240", "128x128", "Full Screen"};
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return i + 1;
    return 0;
}

// Same scheme as Reader5CameraFormat, with 11 names: "Imax" yields 11 and an unknown name 0. The
// caller strips the name prefix first, since the comparison needs the bare name.
int32_t Reader5ApertureFormat(const char* text)
{
    // An empty name doesn't count as unknown: it gives 4, the same value as "35mm TV Projection"
    // at index 3.
    if (*text == '\0') return 4;
    static constexpr const char* kNames[] = {"16mm Theatrical",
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
    for (int i = 0; i < 11; ++i)
        if (std::strcmp(text, kNames[i]) == 0) return i + 1;
    return 0;
}

} // namespace

// Entry point for a node record. Anything but a version 5 file with a reader set goes to the
// generic ReadProperties6. An object that isn't a node has nothing to read here and counts as
// success.
bool ReadNode5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord&)
{
    if (reader.version != 5 || reader.reader == nullptr) return ReadProperties6(reader, object);
    auto* node = FbxDeformCast<FbxNode>(&object);
    if (node == nullptr) return true;
    // The cast is unchecked: it relies on a context with version 5 holding an FbxFileReader5 in
    // its reader field. The version test above is what guards it.
    return static_cast<FbxFileReader5*>(reader.reader)->ReadModel(*node);
}

// Reads one model from the block the container currently stands in. The steps depend on each
// other: the attribute comes before KeepInScene, properties before the pivots loaded from them,
// and the channel defaults after both, so that values from the "Channel" tree are applied last.
bool FbxFileReader5::ReadModel(FbxNode& node)
{
    FbxFieldFile& file = *mContext.container;
    const bool legacy = file.IsLegacyLayout();
    // "Version", "Shading", "Culling" and the target rotations as the later versions read them.
    ReadModelVersionAndFlags(file, node);
    // Takes the read position back to the start of the model block after the shared flag reader,
    // before the fields below are looked up.
    file.FieldReadRewindBlock();

    bool visible = true;
    if (file.FieldReadBegin("Hidden")) {
        // The comparison ignores case, so "True", "true" and "TRUE" all hide the model. Any other
        // text, or no "Hidden" field, leaves it visible.
        visible = strcasecmp(file.FieldReadText(), "True") != 0;
        file.FieldReadEnd();
    }
    // The result goes to both the node's visibility flag and its Show property, which keeps the
    // two in agreement.
    node.SetVisibility(visible);
    node.Show.Set(visible);

    // The target is known only by name at this point, so the bare name is recorded together with
    // the node and no lookup is made here. "UpVectorModel" below is handled the same way in its
    // own table.
    if (file.FieldReadBegin("LookAtModel")) {
        mLookAt.Add(FbxObject::StripNamePrefix(file.FieldReadText()), &node);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("UpVectorModel")) {
        mUpVector.Add(FbxObject::StripNamePrefix(file.FieldReadText()), &node);
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("Children")) {
        // The list ends at the first empty name (reading past the last value gives one).
        for (;;) {
            const char* child = FbxObject::StripNamePrefix(file.FieldReadText());
            if (*child == '\0') break;
            // Children are likewise kept on the node as pending names, in file order, and not
            // linked here.
            node.AddPendingChildName(child);
        }
        file.FieldReadEnd();
    }

    ReadModelType(node);
    // Has to come after ReadModelType, which is what creates the attribute and attaches it to the
    // node.
    KeepInScene(node.GetNodeAttribute());

    // The legacy layout keeps limits and pivots in blocks of their own. The other layout keeps
    // them as properties, so ReadProperties5 must run before the node can load them. The "Pivot"
    // import option, true by default, affects only the legacy "Pivots" block; the limits are read
    // regardless.
    if (legacy) {
        ReadModelLimits(node);
        if (mContext.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Pivot", true)) ReadModelPivots(node);
    } else {
        ReadProperties5(mContext, node);
        node.LoadPivotsAndLimitsFromProperties();
    }
    ReadModelChannelDefaults(node);
    // The texture list is member state filled per model. It is emptied here so that entries from
    // this model don't carry over to the next; shrink_to_fit asks for the memory back, which clear
    // alone doesn't do.
    mTextures.clear();
    mTextures.shrink_to_fit();
    return true;
}

// Reads the "Channel" tree into a temporary root node, offers that tree to each property below the
// node's root property, then destroys the tree. Nothing of the temporary tree is meant to outlive
// this call.
void FbxFileReader5::ReadModelChannelDefaults(FbxNode& node)
{
    // The model's "Channel" tree gives the node's property values (translation, rotation, scaling and the
    // others); no curves are made here.
    FbxFieldFile& file = *mContext.container;
    FbxTakeReader takes(mContext, nullptr);
    FbxChannelNodeRef temp = FbxChannelNodeRef::CreateNamed("temp");
    if (temp.IsNull()) return;
    ReadChannelTree5(takes, file, temp);
    // Without children the tree gave no channels, so the walk over the properties would have
    // nothing to apply.
    if (temp.GetChildCount() > 0) {
        for (FbxObjectProperty property = node.RootProperty().GetFirstBelow(); property.IsValid();
             property = node.RootProperty().GetNextBelow(property)) {
            ApplyChannelToProperty(takes, temp, property, true);
        }
    }
    // Reached with and without children, so the temporary root is destroyed on each path on which
    // it was created.
    FbxChannelNode::Destroy(temp.Get());
}

// Picks the attribute class by the exact text of "Type", creates it, fills it from the same block
// and attaches it to the node. A text that matches no branch attaches nothing and is no error.
void FbxFileReader5::ReadModelType(FbxNode& node)
{
    FbxFieldFile& file = *mContext.container;
    const bool legacy = file.IsLegacyLayout();
    FbxManager* manager = mContext.manager;
    FbxText type;
    const bool hasType = file.FieldReadBegin("Type");
    if (hasType) {
        type = file.FieldReadText();
        file.FieldReadEnd();
    }
    // Points into the local text object, which holds the value after the field has been closed;
    // that object must stay unchanged while the comparisons below use the pointer.
    const char* t = type.GetChars();
    bool attached = false;
    // A model without a "Type" field is tried as a mesh, and the mesh is attached only when
    // ReadMesh succeeds. A "Type" field that is present but empty doesn't come here: it falls
    // through all the comparisons.
    if (!hasType) {
        FbxMesh* mesh = FbxMesh::Create(manager, "");
        if (mesh != nullptr && ReadMesh(*mesh)) {
            node.SetNodeAttribute(mesh);
            attached = true;
        }
    } else if (std::strcmp(t, "Null") == 0) {
        FbxNull* null = FbxNull::Create(manager, "");
        if (null != nullptr) {
            ReadNullOldProperties(file, *null);
            node.SetNodeAttribute(null);
            attached = true;
        }
    } else if (std::strcmp(t, "Marker") == 0 || std::strcmp(t, "OpticalMarker") == 0
               || std::strcmp(t, "FKEffector") == 0 || std::strcmp(t, "IKEffector") == 0) {
        FbxMarker* marker = FbxMarker::Create(manager, "");
        if (marker != nullptr) {
            // Maps the four names to 0 to 3. The last case needs no comparison, because the
            // enclosing branch admits only these four names and just "IKEffector" is left. A name
            // added to the branch needs its own case here, or it becomes 3.
            const int32_t kind = std::strcmp(t, "Marker") == 0          ? 0
                                 : std::strcmp(t, "OpticalMarker") == 0 ? 1
                                 : std::strcmp(t, "FKEffector") == 0    ? 2
                                                                        : 3;
            marker->SetMarkerType(kind);
            node.SetNodeAttribute(marker);
            ReadMarkerOldProperties(file, *marker, false);
            attached = true;
        }
    } else if (std::strcmp(t, "Root") == 0 || std::strcmp(t, "Limb") == 0 || std::strcmp(t, "LimbNode") == 0
               || std::strcmp(t, "Effector") == 0) {
        FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "");
        if (skeleton != nullptr) {
            // Same pattern as for markers: "Root" 0, "Limb" 1, "LimbNode" 2, and the remaining
            // "Effector" 3.
            const int kind = std::strcmp(t, "Root") == 0       ? 0
                             : std::strcmp(t, "Limb") == 0     ? 1
                             : std::strcmp(t, "LimbNode") == 0 ? 2
                                                               : 3;
            ReadSkeletonFields(file, *skeleton, kind);
            node.SetNodeAttribute(skeleton);
            attached = true;
        }
    } else if (std::strcmp(t, "Nurb") == 0) {
        FbxNurbs* nurbs = FbxNurbs::Create(manager, "");
        if (nurbs != nullptr) {
            ReadNurbs5(mContext, *nurbs);
            node.SetNodeAttribute(nurbs);
            attached = true;
        }
    } else if (std::strcmp(t, "Patch") == 0) {
        FbxPatch* patch = FbxPatch::Create(manager, "");
        if (patch != nullptr) {
            ReadPatch5(mContext, *patch);
            node.SetNodeAttribute(patch);
            attached = true;
        }
    } else if (std::strcmp(t, "Light") == 0) {
        FbxLight* light = FbxLight::Create(manager, "");
        if (light != nullptr) {
            node.SetNodeAttribute(light);
            ReadLightOldFields6(file, *light);
            attached = true;
        }
    } else if (std::strcmp(t, "Camera") == 0) {
        FbxCamera* camera = FbxCamera::Create(manager, "");
        if (camera != nullptr) {
            ReadCamera(*camera);
            node.SetNodeAttribute(camera);
            attached = true;
        }
    } else if (std::strcmp(t, "CameraSwitcher") == 0) {
        FbxCameraSwitcher* switcher = FbxCameraSwitcher::Create(manager, "");
        if (switcher != nullptr) {
            node.SetNodeAttribute(switcher);
            ReadCameraSwitcherFields(file, *switcher);
        }
    }
    // User properties are read here only for the legacy layout and only once an attribute was
    // attached through a branch that sets the flag. For the other layout ReadModel calls
    // ReadProperties5 afterwards.
    if (attached && legacy) ReadUserProperties5(mContext, node);
}

// Reads the legacy "Limits" block. Besides the limit records it also sets the pre-rotation,
// post-rotation and rotation order of pivot set 0, so it must run before ReadModelPivots, whose
// "Package" set writes the same pre- and post-rotation.
void FbxFileReader5::ReadModelLimits(FbxNode& node)
{
    FbxFieldFile& file = *mContext.container;
    if (!file.FieldReadBegin("Limits")) return;
    if (file.FieldReadBlockBegin()) {
        FbxTransformLimits* limits[3] = {&node.GetTranslationLimits(), &node.GetRotationLimits(),
                                         &node.GetScalingLimits()};
        // "xAuto" 0 makes that limit record active.
        const char* const autoNames[3] = {"TAuto", "RAuto", "SAuto"};
        for (int i = 0; i < 3; ++i) {
            // The fallback of 1 leaves a limit inactive when its field is missing.
            const bool active = file.FieldReadIntField(autoNames[i], 1) == 0;
            limits[i]->SetActive(active);
            // Rotation alone needs this extra flag on set 0, and only when its limit is active.
            if (i == 1 && active) node.SetRotationSpaceForLimitOnly(0, true);
        }
        const char* const enableNames[3] = {"TEnable", "REnable", "SEnable"};
        for (int i = 0; i < 3; ++i) {
            // One flag per transform drives both bounds on all three axes. The file fields read
            // here offer no setting per axis or per side, and a missing flag disables all six.
            const bool enabled = file.FieldReadIntField(enableNames[i], 0) != 0;
            for (int axis = 0; axis < 3; ++axis) {
                limits[i]->SetMinEnabled(axis, enabled);
                limits[i]->SetMaxEnabled(axis, enabled);
            }
        }
        const FbxVec4d translation(file.FieldReadDoubleField("TXDefault", 0.0),
                                   file.FieldReadDoubleField("TYDefault", 0.0),
                                   file.FieldReadDoubleField("TZDefault", 0.0), 0.0);
        // Minimum and maximum get the same vector, so an enabled limit is a single point: with
        // TXDefault 5 the X range is 5 to 5.
        limits[0]->AssignMinVector(translation);
        limits[0]->AssignMaxVector(translation);
        const FbxVec4d rotation(file.FieldReadDoubleField("RXDefault", 0.0),
                                file.FieldReadDoubleField("RYDefault", 0.0),
                                file.FieldReadDoubleField("RZDefault", 0.0), 0.0);
        // The rotation defaults are stored as a pre-rotation, not as a range, so the rotation
        // limit receives no minimum or maximum vector in this function.
        node.SetPreRotation(0, rotation);
        // The fallback is 1 per axis, unlike the 0 used for translation and rotation, so missing
        // fields mean unit scale and not a scale of zero.
        const FbxVec4d scaling(file.FieldReadDoubleField("SXDefault", 1.0), file.FieldReadDoubleField("SYDefault", 1.0),
                               file.FieldReadDoubleField("SZDefault", 1.0), 0.0);
        limits[2]->AssignMinVector(scaling);
        limits[2]->AssignMaxVector(scaling);
        // An "RType" of 0 selects order 6; any other value, and a missing field, selects 0.
        node.AssignPivotRotationOrder(0, file.FieldReadIntField("RType", 1) == 0 ? 6 : 0);
        file.FieldReadIntField("RClampType", 0);
        const FbxVec4d axis(file.FieldReadDoubleField("RXAxis", 0.0), file.FieldReadDoubleField("RYAxis", 0.0),
                            file.FieldReadDoubleField("RZAxis", 0.0), 0.0);
        node.AssignPivotPostRotation(0, axis);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Reads the legacy "Pivots" block. The position in the name table is the pivot set written:
// "Package" fills set 0 and "File" set 1. A set missing from the file is skipped and keeps what
// the node already had.
void FbxFileReader5::ReadModelPivots(FbxNode& node)
{
    FbxFieldFile& file = *mContext.container;
    if (!file.FieldReadBegin("Pivots")) return;
    if (file.FieldReadBlockBegin()) {
        file.FieldReadIntField("Version", 0);
        const char* const sets[2] = {"Package", "File"};
        for (int set = 0; set < 2; ++set) {
            if (!file.FieldReadBegin(sets[set])) continue;
            if (file.FieldReadBlockBegin()) {
                if (file.FieldReadBegin("PivotEnabled")) {
                    // A non-zero "PivotEnabled" gives state 0 and zero gives state 1, so the
                    // number is inverted on its way to the node. Without the field the state isn't
                    // touched.
                    node.SetPivotState(set, file.FieldReadInt() != 0 ? 0 : 1);
                    file.FieldReadEnd();
                }
                // Reads one named vector and hands it to the given setter. The return leaves only
                // the lambda, so a missing vector keeps its earlier value, such as a pre-rotation
                // from ReadModelLimits, and the following names are still tried.
                const auto vector = [&](const char* name, auto assign) {
                    if (!file.FieldReadBegin(name)) return;
                    double v[3] = {};
                    file.FieldReadDouble3(v);
                    assign(FbxVec4d(v[0], v[1], v[2], 0.0));
                    file.FieldReadEnd();
                };
                // The field name and the setter differ here: the file's "TranslationOffset" is
                // stored as the rotation offset.
                vector("TranslationOffset", [&](const FbxVec4d& v) { node.AssignPivotRotationOffset(set, v); });
                vector("RotationPivot", [&](const FbxVec4d& v) { node.AssignPivotRotationPivot(set, v); });
                vector("PreRotation", [&](const FbxVec4d& v) { node.SetPreRotation(set, v); });
                vector("PostRotation", [&](const FbxVec4d& v) { node.AssignPivotPostRotation(set, v); });
                vector("ScalingPivot", [&](const FbxVec4d& v) { node.AssignPivotScalingPivot(set, v); });
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

bool FbxFileReader5::ReadCamera(FbxCamera& camera)
{
    FbxFieldFile& file = *mContext.container;
    const bool legacy = file.IsLegacyLayout();
    // A legacy camera block holds the model's "Version" and "Type" first and the camera's own after them: the
    // camera's are the last of each.
    const int32_t version = Reader5LastInt(file, "Version", 0);
    // "Position", "Up", "LookAt", "ShowInfoOnMoving", "ShowAudio", "AudioColor", "CameraOrthoZoom": both layouts.
    ReadCameraOldFields(file, camera);
    if (!legacy) return true;

    Reader5SetDouble(camera, "Roll", file.FieldReadDoubleField("Roll", 0.0));
    Reader5SetInt(camera, "CameraProjectionType", Reader5LastInt(file, "Type", 0));
    double aspectH = 0.0, aspectW = 0.0;
    // Before camera version 117 the aspect values are read as integers and widened to double; from
    // 117 on they are read as doubles.
    if (version < 117) {
        aspectH = file.FieldReadIntField("AspectH", 0);
        aspectW = file.FieldReadIntField("AspectW", 0);
    } else {
        aspectH = file.FieldReadDoubleField("AspectH", 0.0);
        aspectW = file.FieldReadDoubleField("AspectW", 0.0);
    }
    // Width goes before height in this call, the reverse of the order in which they are read
    // above.
    camera.WriteAspect(file.FieldReadIntField("AspectType", 0), aspectW, aspectH);
    camera.WritePixelRatio(file.FieldReadDoubleField("PixelRatio", 1.0));
    camera.WriteFormat(Reader5CameraFormat(file.FieldReadTextField("FormatName", "")));
    Reader5SetBool(camera, "LockMode", file.FieldReadBoolField("CameraLock", false));
    camera.WriteApertureMode(file.FieldReadIntField("ApertureMode", 0));
    if (file.FieldReadBegin("CameraAperture")) {
        // Two values of one field, taken in sequence: width first, then height. Locals fix that
        // order. Without the field both film sizes are left as they are.
        const double width = file.FieldReadDouble();
        const double height = file.FieldReadDouble();
        camera.WriteFilmWidth(width);
        camera.WriteFilmHeight(height);
        file.FieldReadEnd();
    }
    camera.WriteFilmSqueezeRatio(file.FieldReadDoubleField("SqueezeRatio", 0.0));
    camera.WriteApertureFormat(
            Reader5ApertureFormat(FbxObject::StripNamePrefix(file.FieldReadTextField("ApertureFormat", ""))));
    camera.WriteNearPlane(file.FieldReadDoubleField("NearPlane", 10.0));
    camera.WriteFarPlane(file.FieldReadDoubleField("FarPlane", 4000.0));
    // From version 210 the lens is given as a focal length; older cameras give a field of view in
    // "Aperture". Only one of the two properties is written. A camera of version 205 thus uses
    // "Aperture", though it already takes "Media" below.
    if (version >= 210) Reader5SetDouble(camera, "FocalLength", file.FieldReadDoubleField("FocalLength", 35.0));
    else Reader5SetDouble(camera, "FieldOfView", file.FieldReadDoubleField("Aperture", 0.0));

    // Optional single values, each only when present.
    const char* const optional[][2] = {{"FieldOfViewXProperty", "FieldOfViewX"},
                                       {"FieldOfViewYProperty", "FieldOfViewY"},
                                       {"OpticalCenterXProperty", "OpticalCenterX"},
                                       {"OpticalCenterYProperty", "OpticalCenterY"},
                                       {"TurnTable", "TurnTable"}};
    for (const auto& [field, property] : optional) {
        // A missing field leaves the property as it is. The fields read above with a fallback
        // differ: they are written even when the file lacks them.
        if (!file.FieldReadBegin(field)) continue;
        Reader5SetDouble(camera, property, file.FieldReadDouble());
        file.FieldReadEnd();
    }

    if (version >= 200) {
        camera.WriteBackgroundMediaName(file.FieldReadTextField("Media", ""));
    } else {
        // Both fields write the same background file name, so when both are present
        // "VideoClipTexture" wins, being last.
        for (const char* field : {"BackgroundTexture", "VideoClipTexture"}) {
            if (file.FieldReadBegin(field)) {
                camera.WriteBackgroundFileName(file.FieldReadText());
                file.FieldReadEnd();
            }
        }
        // The name is read back from the property, so it is whatever the camera holds after both
        // writes. Only a non-empty name is recorded, together with the camera it belongs to.
        const FbxText background = camera.FindProperty("BackgroundFileName").GetText();
        if (!background.IsEmpty()) mCameraBackgrounds.Add(background.GetChars(), &camera);
    }
    camera.WriteViewFrustumBackPlaneMode(file.FieldReadIntField("ViewFrustumPlane", 2));
    camera.WriteShowFrontplate(file.FieldReadBoolField("ForegroundTransparent", true));
    camera.WriteBackgroundAlphaThreshold(file.FieldReadDoubleField("BackgroundTreshold", 0.5));
    // A bit mask: 1 fit image, 2 center, 4 keep ratio, 8 crop. The fallback 6 is 2 + 4, so a
    // camera without the field gets center and keep ratio on, fit and crop off.
    const int32_t display = file.FieldReadIntField("DisplayMode", 6);
    camera.WriteBackPlateFitImage((display & 1) != 0);
    camera.WriteBackPlateCenter((display & 2) != 0);
    camera.WriteBackPlateKeepRatio((display & 4) != 0);
    camera.WriteBackPlateCrop((display & 8) != 0);
    Reader5SetDouble(camera, "BackPlaneDistance", file.FieldReadDoubleField("ViewFrustumPlaneDistance", 100.0));
    camera.WriteBackPlaneDistanceMode(file.FieldReadIntField("ViewFrustumPlaneDistanceMode", 0));
    camera.WriteViewCameraToLookAt(file.FieldReadBoolField("ViewLookAt", true));
    camera.WriteViewFrustumNearFarPlane(file.FieldReadBoolField("ViewFrustum", false));
    Reader5SetBool(camera, "ShowGrid", file.FieldReadBoolField("ShowGrid", true));
    Reader5SetBool(camera, "ShowAzimut", file.FieldReadBoolField("ShowAzimut", true));
    Reader5SetBool(camera, "ShowName", file.FieldReadBoolField("ShowName", true));
    Reader5SetBool(camera, "ShowTimeCode", file.FieldReadBoolField("ShowTimeCode", false));
    Reader5SetBool(camera, "DisplaySafeArea", file.FieldReadBoolField("DisplaySafeArea", false));
    Reader5SetInt(camera, "SafeAreaDisplayStyle", file.FieldReadIntField("SafeAreaStyle", 1));
    Reader5SetBool(camera, "DisplaySafeAreaOnRender", file.FieldReadBoolField("DisplaySafeAreaOnRender", false));
    const double black[3] = {0.0, 0.0, 0.0};
    double color[3];
    // The same color array serves the background and then the frame color. Each read passes its
    // own fallback, black here and grey below, so a missing frame color doesn't inherit the
    // background.
    file.FieldReadDouble3Field("BackGroundColor", color, black);
    FbxObjectProperty background = camera.FindProperty("BackgroundColor");
    if (background.IsValid()) background.SetDouble3(color);

    Reader5SetBool(camera, "UseFrameColor", file.FieldReadBoolField("UseFrameColor", false));
    const double grey[3] = {0.3, 0.3, 0.3};
    file.FieldReadDouble3Field("FrameColor", color, grey);
    FbxObjectProperty frame = camera.FindProperty("FrameColor");
    if (frame.IsValid()) frame.SetDouble3(color);

    if (file.FieldReadBegin("CameraAndLens")) {
        if (file.FieldReadBlockBegin()) {
            // The values in each of these fields have no names and are taken by position, so the
            // order of the read calls is the file format. Reordering or dropping one shifts all
            // values after it.
            if (file.FieldReadBegin("DepthOfField")) {
                Reader5SetBool(camera, "UseDepthOfField", file.FieldReadBool());
                Reader5SetInt(camera, "FocusSource", file.FieldReadInt());
                Reader5SetDouble(camera, "FocusAngle", file.FieldReadDouble());
                Reader5SetDouble(camera, "FocusDistance", file.FieldReadDouble());
                file.FieldReadEnd();
            }
            if (file.FieldReadBegin("Antialiasing")) {
                Reader5SetBool(camera, "UseAntialiasing", file.FieldReadBool());
                Reader5SetInt(camera, "AntialiasingMethod", file.FieldReadInt());
                Reader5SetDouble(camera, "AntialiasingIntensity", file.FieldReadDouble());
                file.FieldReadEnd();
            }
            if (file.FieldReadBegin("OverSampling")) {
                Reader5SetInt(camera, "FrameSamplingCount", file.FieldReadInt());
                Reader5SetInt(camera, "FrameSamplingType", file.FieldReadInt());
                Reader5SetBool(camera, "UseAccumulationBuffer", file.FieldReadBool());
                file.FieldReadEnd();
            }
            // The sense is reversed: "UseOverSamplingTime" 0 turns the property on. The fallback
            // of 1 leaves it off when the field is missing.
            Reader5SetBool(camera, "UseRealTimeDOFAndAA", file.FieldReadIntField("UseOverSamplingTime", 1) == 0);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return true;
}

} // namespace Tessarine::fbx
