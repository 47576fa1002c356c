// The 3DS writer's frame: creation, options, the Write flow on a copy of the caller's scene, the node walk that
// decides what each node becomes, and the registry's creation call.

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNameClash.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Tessarine::fbx {

namespace {

// Limit for the recursion in ExportNode. A node below it is left out together with its children,
// which keeps the call stack bounded.
constexpr int kMaxNodeDepth = 1000;

// Compares the first seven characters, so "Fbx_Root" and "Fbx_Roo2" both match. It also works on
// names already cut to 10 characters by ReadExportOptions. A null name does not match.
bool StartsWithRoot(const char* name) { return name != nullptr && std::strncmp(name, "Fbx_Roo", 7) == 0; }

// A null node and a node without an attribute both give 0, which ExportNode handles in its default
// case as a dummy.
int32_t AttributeType(const FbxNode* node)
{
    const FbxNodeAttribute* attribute = node != nullptr ? node->GetNodeAttribute() : nullptr;
    return attribute != nullptr ? attribute->GetAttributeType() : 0;
}

} // namespace

FbxFileWriter3ds::FbxFileWriter3ds(FbxManager& manager, int writerId, FbxErrorState* status)
    : FbxFileWriter(manager, writerId, status)
{
}

FbxFileWriter3ds::~FbxFileWriter3ds() = default;

// Keeps the cleaned name and makes the target folder; no file is opened here. A name that is empty
// after cleaning is refused. HasOpenFile and WriteDocument go by this name alone.
bool FbxFileWriter3ds::OpenFile(const char* fileName)
{
    mFileName = FbxPathTools::CleanFileName(fileName ? fileName : "");
    if (mFileName.IsEmpty()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    const FbxText folder = FbxPathTools::GetFolderName(mFileName.GetChars());
    if (!folder.IsEmpty()) FbxPathTools::CreateFolder(folder.GetChars());
    return true;
}

// Clearing the name is what closes the file: WriteDocument refuses to run until OpenFile has set a
// name again.
bool FbxFileWriter3ds::CloseFile()
{
    mFileName = "";
    return true;
}

bool FbxFileWriter3ds::HasOpenFile() const { return !mFileName.IsEmpty(); }

void FbxFileWriter3ds::SetOptionsObject(FbxIOSettings* settings)
{
    // The 3DS options are added before the base class takes the settings, so they can be found
    // there with their defaults. Null settings are passed on, and ReadExportOptions then treats
    // each option as on.
    if (settings != nullptr) Fill3dsWriterSettings(*settings);
    FbxFileWriter::SetOptionsObject(settings);
}

void FbxFileWriter3ds::ReportWarning(const std::string& text) { PostInterchangeWarning(&GetManager(), text.c_str()); }

// Lets one writer write several documents in turn: without it the meshes, lights, cameras and
// motions of the previous write would still be in mExport.
void FbxFileWriter3ds::ResetWriteState()
{
    mExport = Export3ds();
    mScaleFactor = 1.0;
    mMeshCounter = 0;
    mStack = nullptr;
    mLayer = nullptr;
    mScene = nullptr;
    mRoot = nullptr;
    mShortener.reset();
    mCopier.reset();
    mWarnedSampling = false;
}

// The document is checked before anything is reset or copied. After that the order matters:
// prepare the copy, choose the animation stack, read the options, walk the nodes, then write the
// collected records. A failed step skips the later ones, but the copy is restored and destroyed in
// either case.
bool FbxFileWriter3ds::WriteDocument(FbxObject* document)
{
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    if (mFileName.IsEmpty()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    ResetWriteState();
    // Renaming, mesh conversion, default materials and texture layers change the scene: all of it happens on a
    // copy, so the caller's scene is the same after the write.
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = static_cast<FbxScene*>(document)->Clone(0, nullptr, &cloneSet);
    if (cloned == nullptr || !cloned->Is(FbxScene::StaticClassId())) {
        // A copy of the wrong type is still owned here and has to be destroyed before leaving.
        if (cloned != nullptr) cloned->Destroy(true);
        GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    auto* scene = static_cast<FbxScene*>(cloned);
    bool result = PrepareScene(scene);
    if (result) {
        mScene = scene;
        // The stack named active, else the first; its first layer is read for every curve.
        const FbxText active = scene->ActiveAnimStackName.GetText();
        FbxAnimStack* first = nullptr;
        const FbxObjectProperty& rootProperty = scene->RootProperty();
        for (int32_t i = 0; i < rootProperty.GetSrcObjectCount(); ++i) {
            FbxObject* object = rootProperty.GetSrcObject(i);
            if (object == nullptr || !object->Is(FbxAnimStack::StaticClassId())) continue;
            auto* stack = static_cast<FbxAnimStack*>(object);
            if (first == nullptr) first = stack;
            // With the stacks Walk and Run, the active name Run selects Run; an empty or unknown
            // name selects Walk. Without stacks both mStack and mLayer stay null. The choice must
            // be made before ReadExportOptions, which measures the animation span on mStack.
            if (!active.IsEmpty() && active == stack->GetNameText()) {
                mStack = stack;
                break;
            }
        }
        if (mStack == nullptr) mStack = first;
        mLayer = mStack != nullptr ? mStack->GetLayer(0) : nullptr;
        result = ReadExportOptions();
    }
    if (result) {
        // The walk comes before masterScale is read, because ExportDummyNode may replace
        // mScaleFactor when it meets the root helper node.
        ExportNode(mRoot);
        FbxGlobalSettings* settings = scene->GetGlobalSettings();
        if (mOptions.ambientLight && settings != nullptr) {
            const FbxRgbaValue ambient = settings->ReadAmbientColor();
            // Scene colours may lie outside 0 to 1, so each component is limited before it is
            // stored.
            mExport.ambient = {static_cast<float>(std::clamp(ambient.red, 0.0, 1.0)),
                               static_cast<float>(std::clamp(ambient.green, 0.0, 1.0)),
                               static_cast<float>(std::clamp(ambient.blue, 0.0, 1.0))};
        }
        mExport.masterScale = mOptions.rescaling ? static_cast<float>(mScaleFactor) : 1.0f;
        // The length is taken from the stop time alone, not from stop minus start: a span from
        // frame 20 to frame 50 gives 50. A negative stop gives 0, and kMaxSampleFrames is the
        // upper limit.
        const int64_t frames = mInterval.GetStop().GetFrameCount();
        mExport.animationLength = static_cast<int32_t>(std::clamp<int64_t>(frames, 0, kMaxSampleFrames));
        result = WriteDatabase();
    }
    // Works on the copy, so it must come before Destroy. Its return value is not used; the result
    // of the write is settled by now.
    RestoreScene(scene);
    // These pointers lead into the copy and are cleared before it is destroyed, so the writer does
    // not keep them past its life.
    mScene = nullptr;
    mRoot = nullptr;
    mStack = nullptr;
    mLayer = nullptr;
    scene->Destroy(true);
    return result;
}

// Converts the names first and then the materials of the node tree. Both change the scene in
// place, so it must be given the copy and not the caller's scene.
bool FbxFileWriter3ds::PrepareScene(FbxObject* sceneObject)
{
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId())) return false;
    auto* scene = static_cast<FbxScene*>(sceneObject);
    {
        FbxSceneNameConverter converter(scene);
        converter.Convert(3);
    }
    FbxMaterialRemapper remapper(&GetManager());
    remapper.ConvertNodeTree(scene);
    return true;
}

bool FbxFileWriter3ds::RestoreScene(FbxObject* sceneObject)
{
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId())) return false;
    FbxMaterialRemapper remapper(&GetManager());
    remapper.ConvertScene(sceneObject);
    return false;
}

// Needs mScene and mStack to be set. Besides the options it prepares what the node walk relies on:
// the shortened names, the texture copier and the time span.
bool FbxFileWriter3ds::ReadExportOptions()
{
    if (mScene == nullptr) return false;
    mRoot = mScene->GetRootNode();
    const FbxIOSettings* settings = OptionsObject();
    // An option counts as on when there are no settings or when it is not found in them.
    auto option = [settings](const char* path) { return settings != nullptr ? settings->GetBoolOption(path, true) : true; };
    mOptions.texture = option(kOptionTexture);
    mOptions.material = option(kOptionMaterial);
    mOptions.animation = option(kOptionAnimation);
    mOptions.mesh = option(kOptionMesh);
    mOptions.light = option(kOptionLight);
    mOptions.camera = option(kOptionCamera);
    mOptions.ambientLight = option(kOptionAmbientLight);
    mOptions.referenceNode = option(kOptionReferenceNode);
    mOptions.texuvByPoly = option(kOptionTexuvbyPoly);
    mOptions.rescaling = option(kOptionRescaling);
    // A starting value: a root helper node found during the walk replaces it with one that
    // includes the node's own scale.
    mScaleFactor = mOptions.rescaling ? kRescaleFactor : 1.0;

    // Names inside the file's fields: nodes 10 characters, then materials 15, all distinct.
    mShortener = std::make_unique<FbxNameShortener3ds>();
    for (int32_t i = 0; i < mScene->GetNodeCount(); ++i) {
        FbxObject* node = mScene->GetNode(i);
        if (node == nullptr) continue;
        FbxText name(node->GetName());
        mShortener->ShortenName(name, 10);
        // The short name is written back to the node, so that records, parent fields and target
        // fields made later all read the same one. Shortening during the walk could leave a child
        // naming its parent by the old name.
        node->SetName(name.GetChars());
    }
    for (int32_t i = 0; i < mScene->GetMaterialCount(); ++i) {
        FbxObject* material = mScene->GetMaterial(i);
        if (material == nullptr) continue;
        FbxText name(material->GetName());
        // The same shortener serves nodes and materials, so a material's name is also kept apart
        // from the names of the nodes.
        mShortener->ShortenName(name, 15);
        material->SetName(name.GetChars());
    }
    mCopier = std::make_unique<FbxTextureFileCopier>(&GetManager(), mFileName.GetChars(), true);

    mExportAnimation = mOptions.animation;
    mInterval = FbxTickTimeSpan();
    const bool animated = mRoot != nullptr && mRoot->GetAnimationInterval(mInterval, mStack, 0);
    // No animation (or an empty or reversed span): 100 frames from 0.
    if (!animated || mInterval.GetStop().Get() <= mInterval.GetStart().Get()) {
        FbxTickTime stop;
        stop.SetFrame(100);
        mInterval.Set(FbxTickTime(0), stop);
    }
    return true;
}

// Writes the node before its children, so a parent's motion record comes ahead of those below it.
// An option that turns off a kind of node leaves out that node's record but not its children,
// which are walked all the same.
void FbxFileWriter3ds::ExportNode(FbxNode* node, int depth)
{
    if (node == nullptr || depth > kMaxNodeDepth) return;
    // Static local transform, animated channels taken at time 0.
    auto valueAtZero = [this](FbxDouble3Property& property) {
        double v[3] = {0, 0, 0};
        property.Get(v);
        FbxVec4d value(v[0], v[1], v[2]);
        // The property's static value is the starting point, and each component is replaced by its
        // first sample if the channel yields one. A node with a curve on X alone keeps its static
        // Y and Z.
        for (int c = 0; c < 3; ++c) {
            const std::vector<double> sample = SampleChannel(property, c, 1);
            if (!sample.empty()) value[c] = sample[0];
        }
        return value;
    };
    const FbxVec4d t = valueAtZero(node->LclTranslation);
    const FbxVec4d r = valueAtZero(node->LclRotation);
    const FbxVec4d s = valueAtZero(node->LclScaling);

    const int32_t type = AttributeType(node);
    switch (static_cast<FbxAttributeType>(type)) {
    case FbxAttributeType::Mesh:
    case FbxAttributeType::Nurbs:
    case FbxAttributeType::Patch:
        if (mOptions.mesh) ExportMeshNode(node, t, r, s);
        break;
    case FbxAttributeType::Light:
        if (mOptions.light) ExportLightNode(node, t, r);
        break;
    case FbxAttributeType::Camera:
        if (mOptions.camera) ExportCameraNode(node, t);
        break;
    default:
        ExportDummyNode(node);
        break;
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) ExportNode(node->GetChild(i), depth + 1);
}

// Adds the node's mesh pieces together with their motions. The motion is stored even if no piece
// comes back, so the node can still be named as a parent.
void FbxFileWriter3ds::ExportMeshNode(FbxNode* node, const FbxVec4d& t, const FbxVec4d& r, const FbxVec4d& s)
{
    FbxNodeAttribute* attribute = node->GetNodeAttribute();
    FbxMesh* mesh = FbxDeformCast<FbxMesh>(attribute);
    const bool texture = mOptions.texture;
    if (mesh == nullptr) {
        // NURBS and patches become meshes (on the export's copy) and are written without textures.
        FbxMeshConversion conversion(&GetManager());
        if (auto* nurbs = FbxDeformCast<FbxNurbs>(attribute)) mesh = conversion.ConvertNurbsToMesh(nurbs);
        else if (auto* patch = FbxDeformCast<FbxPatch>(attribute)) mesh = conversion.ConvertPatchToMesh(patch);
        // ExportMesh sees the changed option through mOptions, so the saved value is put back
        // right after the call. Otherwise the meshes written after a converted surface would lose
        // their textures too.
        mOptions.texture = false;
    }
    std::vector<MeshPiece3ds> pieces = ExportMesh(mesh, node, node->GetName(), t, r, s);
    mOptions.texture = texture;
    const Motion3ds motion = ExportObjectMotion(node);
    mExport.motions.push_back(motion);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Every further piece of a split mesh moves with the node.
        if (i > 0) {
            // The first piece uses the node's own motion; the others get a copy under their own
            // name. Three pieces give three meshes and three motions.
            Motion3ds copy = motion;
            copy.name = pieces[i].name;
            mExport.motions.push_back(std::move(copy));
        }
        mExport.meshes.push_back(std::move(pieces[i]));
    }
}

void FbxFileWriter3ds::ExportLightNode(FbxNode* node, const FbxVec4d& t, const FbxVec4d& r)
{
    FbxLight* light = FbxDeformCast<FbxLight>(node->GetNodeAttribute());
    if (light == nullptr) return;
    int32_t lightType = 0;
    light->LightType.Get(lightType);
    (void)r;
    // Types 0 and 2 are written as point light and spotlight, each with its matching motion. Other
    // types leave neither a light nor a motion, so the two lists stay in step.
    if (lightType == 0) {
        mExport.lights.push_back(ExportPointLight(light, node->GetName(), t));
        mExport.motions.push_back(ExportOmniMotion(node));
    } else if (lightType == 2) {
        mExport.lights.push_back(ExportSpotLight(light, node->GetName(), t));
        mExport.motions.push_back(ExportSpotMotion(node));
    }
}

void FbxFileWriter3ds::ExportCameraNode(FbxNode* node, const FbxVec4d& t)
{
    FbxCamera* camera = FbxDeformCast<FbxCamera>(node->GetNodeAttribute());
    mExport.cameras.push_back(ExportCamera(camera, node, node->GetName(), t));
    mExport.motions.push_back(ExportCameraMotion(node));
}

// Handles nodes without a mesh, light or camera. Such a node has no object record of its own and
// appears in the motions alone, where it keeps the hierarchy and the movement of its children.
void FbxFileWriter3ds::ExportDummyNode(FbxNode* node)
{
    // The root helper node is not written; it supplies the scale instead. The X component stands
    // for all three, so a helper scaled by 2 gives twice kRescaleFactor.
    if (StartsWithRoot(node->GetName())) {
        double scaling[3] = {1, 1, 1};
        node->LclScaling.Get(scaling);
        mScaleFactor = scaling[0] * kRescaleFactor;
        return;
    }
    // The scene's top node has no parent and is written just when the reference node option is on.
    // Its children are walked in either case.
    if (node->GetParent() == nullptr && !mOptions.referenceNode) return;
    // Look-at targets are written as the targets of their cameras and spotlights.
    if (mScene != nullptr) {
        // Compares against each node of the scene for each dummy, so the cost grows with the
        // square of the node count in scenes made mostly of helpers.
        for (int32_t i = 0; i < mScene->GetNodeCount(); ++i) {
            auto* other = FbxDeformCast<FbxNode>(mScene->GetNode(i));
            if (other != nullptr && other != node && other->GetLookAtTarget() == node) return;
        }
    }
    Motion3ds motion = ExportObjectMotion(node);
    motion.dummy = true;
    // Dummies share the fixed name "$$$DUMMY", so the node's own name goes into the instance
    // field, cut to 10 characters. ParentField joins the same two parts with a dot.
    motion.instance = std::string(node->GetName()).substr(0, 10);
    motion.name = "$$$DUMMY";
    // A dummy has no geometry to measure, so it gets a unit cube around its pivot.
    motion.boxMin = {-0.5f, -0.5f, -0.5f};
    motion.boxMax = {0.5f, 0.5f, 0.5f};
    mExport.motions.push_back(std::move(motion));
}

// Gives the name under which the node's parent appears in the file, or an empty string for no
// parent. A parent with an object record goes by its own name, others as a dummy: a helper Arm
// becomes "$$$DUMMY.Arm".
std::string FbxFileWriter3ds::ParentField(FbxNode* node, bool rootException) const
{
    FbxNode* parent = node != nullptr ? node->GetParent() : nullptr;
    if (parent == nullptr) return std::string();
    const int32_t type = AttributeType(parent);
    // These types must match the nodes ExportNode writes as objects. If one is missing here, its
    // children would name a dummy that does not exist.
    const bool written = type == 4 || type == 5 || type == 6 || type == 7 || type == 10;
    std::string field;
    if (written) {
        field = parent->GetName();
    } else if (rootException && StartsWithRoot(parent->GetName())) {
        field = mOptions.referenceNode ? "$$$DUMMY.RootNod" : "";
    } else {
        field = std::string("$$$DUMMY.") + parent->GetName();
    }
    // The prefix takes 9 characters and a shortened name at most 10, so such a field has 19 and is
    // not cut. The limit matters for longer names.
    if (field.size() > 20) field.resize(20);
    return field;
}

// Names the target node itself, not its parent, in the same two forms as ParentField and with the
// same list of types. The root helper node gets no special treatment here.
std::string FbxFileWriter3ds::TargetParentField(FbxNode* target) const
{
    if (target == nullptr) return std::string();
    const int32_t type = AttributeType(target);
    const bool written = type == 4 || type == 5 || type == 6 || type == 7 || type == 10;
    std::string field = written ? std::string(target->GetName()) : std::string("$$$DUMMY.") + target->GetName();
    if (field.size() > 20) field.resize(20);
    return field;
}

// The caller owns the new writer. The format index becomes its writer id, and the exporter's
// status, if there is an exporter, receives its errors. Without a manager there is no writer.
FbxFileWriter* Create3dsWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriter3ds(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr);
}

// Adds the 3DS options that are missing and leaves existing ones as they are, so it can run
// repeatedly without undoing a user's choice.
void Fill3dsWriterSettings(FbxIOSettings& settings)
{
    FbxObjectProperty group = settings.FindOption("Export|AdvOptGrp|FileFormat|Max_3ds");
    if (!group.IsValid()) {
        FbxObjectProperty advanced = settings.FindOption("Export|AdvOptGrp");
        // Without the advanced group there is nothing to attach the options to, and the settings
        // stay unchanged.
        if (!advanced.IsValid()) return;
        FbxObjectProperty format = settings.FindOption("Export|AdvOptGrp|FileFormat");
        if (!format.IsValid())
            format = settings.AddGroup(advanced, "FileFormat", FbxDataTypeHandle(FbxDataTypeIndex::KString), "FileFormat");
        if (!format.IsValid()) return;
        group = settings.AddGroup(format, "Max_3ds", FbxDataTypeHandle(FbxDataTypeIndex::KString), "Max_3ds");
        if (!group.IsValid()) return;
    }
    struct Option {
        // The path is used to look the option up, the name to create it inside the group. The path
        // must end in that name, otherwise the option would not be found and would be added again
        // on the next call.
        const char* path;
        const char* name;
        bool value;
    };
    const Option options[] = {
        {FbxFileWriter3ds::kOptionReferenceNode, "ReferenceNode", true},
        {FbxFileWriter3ds::kOptionTexture, "Texture", true},
        {FbxFileWriter3ds::kOptionMaterial, "Material", true},
        {FbxFileWriter3ds::kOptionAnimation, "Animation", true},
        {FbxFileWriter3ds::kOptionMesh, "Mesh", true},
        {FbxFileWriter3ds::kOptionLight, "Light", true},
        {FbxFileWriter3ds::kOptionCamera, "Camera", true},
        {FbxFileWriter3ds::kOptionAmbientLight, "AmbientLight", true},
        {FbxFileWriter3ds::kOptionRescaling, "Rescaling", true},
        {FbxFileWriter3ds::kOptionTexuvbyPoly, "TexuvbyPoly", true},
    };
    for (const Option& option : options) {
        if (settings.FindOption(option.path).IsValid()) continue;
        settings.AddOption(group, option.name, FbxDataTypeHandle(FbxDataTypeIndex::Bool), option.name, &option.value);
    }
}

} // namespace Tessarine::fbx
