// The 3DS reader's frame: opening, the options, the read flow, scene settings, node attributes, lights, cameras,
// nodes and their hierarchy, and the registry entries.
#include "sdk/fbx/3ds/FbxFileReader3ds.h"

#include "sdk/fbx/3ds/Database3ds.h"
#include "sdk/fbx/3ds/Toolkit3ds.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"

// The writer's entry is registered beside the reader's.
#include "sdk/fbx/3ds/FbxFileWriter3ds.h"
// Switches Register3dsWriter at the end of the file to its registering branch. Without this define
// the function would register nothing and hand back first index -1 with a count of 0.
#define TESS_3DS_WRITER_BUILT 1

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

namespace {

// Node names are cut to this many characters.
constexpr std::size_t kNodeNameMax = 29;
// Frames per second of the file's frame numbers, and the span given to a scene without keys (5 seconds).
constexpr int kFramesPerSecondMode = FbxTickTime::eFrames30;
constexpr int kDefaultEndFrame = 150;

// Joins name and instance with a dot, "Box" and "A" giving "Box.A". The cut comes after the join,
// so a long name loses the end of its suffix: 25 characters plus ".Target" make 32, and the 29
// kept end in ".Tar".
std::string NodeName(const std::string& name, const std::string& instance)
{
    std::string full = instance.empty() ? name : name + "." + instance;
    if (full.size() > kNodeNameMax) full.resize(kNodeNameMax);
    return full;
}

// A name read from the file as a node may carry it: bytes outside printable
// ASCII become '_', and an empty name becomes "Object<index>".
std::string PrintableObjectName3ds(const std::string& name, std::size_t index)
{
    std::string safe = name;
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '_';
    // The index is the mesh's position in the file, so two nameless meshes still get different
    // names, such as "Object0" and "Object3".
    return safe.empty() ? "Object" + std::to_string(index) : safe;
}

// Everything the source still holds, in chunks.
template <typename Source>
void ReadAll(Source& source, std::vector<char>& bytes)
{
    char chunk[65536];
    for (;;) {
        const size_t got = source.Read(chunk, sizeof(chunk));
        if (got == 0) return;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Checked after the append, so the buffer may pass INT_MAX by up to one chunk before
        // reading stops. This bounds a source that never reports its end.
        if (bytes.size() > size_t(INT_MAX)) return;
    }
}

} // namespace

// Orders names by their lower-cased bytes, so "Wood.TGA" and "wood.tga" count as the same key. The
// casts to unsigned char are required: std::tolower is undefined for the negative values a plain
// char can hold.
bool FbxFileReader3ds::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

FbxFileReader3ds::FbxFileReader3ds(FbxManager& manager, int readerId, FbxErrorState* status)
    : FbxFileReader(manager, readerId, status), mToolkit(std::make_unique<Toolkit3ds>())
{
    GetStatus().Clear();
}

// The file is closed while the toolkit still exists, since closing goes through it. The status
// pointer that Read stored in the toolkit is then taken back before the records and the chunk tree
// go.
FbxFileReader3ds::~FbxFileReader3ds()
{
    CloseFile();
    Ftk3dsSetStatus(*mToolkit, nullptr);
    ClearRecords();
    mDatabase.reset();
}

// ---- opening ----

bool FbxFileReader3ds::OpenFile(const char* path)
{
    if (path == nullptr) return false;
    CloseFile();
    // A new file starts without the errors of the one before.
    Ftk3dsClearErrors(*mToolkit);
    mFileName = path;
    mToolkit->mShownName = FbxPathTools::GetFileName(path).GetChars();
    mFile = Ftk3dsOpenFile(*mToolkit, path, "rb");
    // Set whatever Ftk3dsOpenFile returned. A path that cannot be opened therefore still gives
    // true here and shows up as a null mFile, which Read turns into ERR_OPENING_FILE.
    mOpen = true;
    return true;
}

bool FbxFileReader3ds::OpenMemory(const void* bytes, size_t size, const char* fileName)
{
    CloseFile();
    // A null pointer is refused only together with a size above 0. Null with size 0 is accepted as
    // an empty file, which is what OpenFileObject and OpenStream may pass when their source held
    // no bytes.
    if (bytes == nullptr && size > 0) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    // Gives the toolkit a real address when the caller has no bytes. The size handed over stays 0,
    // so this byte is not part of the content.
    static const uint8_t kEmpty = 0;
    Ftk3dsClearErrors(*mToolkit);
    mFileName = fileName ? fileName : "";
    mToolkit->mShownName = fileName ? FbxPathTools::GetFileName(fileName).GetChars() : "";
    mFile = Ftk3dsOpenMemory(*mToolkit, bytes ? bytes : &kEmpty, size, fileName);
    mOpen = true;
    return true;
}

bool FbxFileReader3ds::OpenFileObject(FbxFileAccess* file)
{
    if (file == nullptr || !file->IsOpen()) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    // The content is taken from the start, wherever the caller left the position. The file object
    // itself stays open and remains the caller's to close.
    file->Seek(0, 0);
    ReadAll(*file, bytes);
    return OpenMemory(bytes.data(), bytes.size(), file->GetPath());
}

bool FbxFileReader3ds::OpenStream(FbxStream* stream, void* streamData)
{
    if (stream == nullptr || !stream->Open(streamData)) {
        GetStatus().SetError(1, "File not opened");
        return false;
    }
    std::vector<char> bytes;
    ReadAll(*stream, bytes);
    // The stream was opened by this method, so it is closed here as soon as its bytes are in
    // memory, whatever becomes of the open that follows.
    stream->Close();
    const bool opened = OpenMemory(bytes.data(), bytes.size(), nullptr);
    // Has to follow OpenMemory, which sets the shown name to an empty text because it is given no
    // file name here.
    if (stream->GetFileName()) mToolkit->mShownName = stream->GetFileName();
    return opened;
}

// Can be called at any time and repeatedly: the pointer is nulled after the close, so a second
// call finds nothing to close. Both open methods rely on this to drop a previous file.
bool FbxFileReader3ds::CloseFile()
{
    if (mFile != nullptr) Ftk3dsCloseFile(*mToolkit, mFile);
    mFile = nullptr;
    mOpen = false;
    return true;
}

bool FbxFileReader3ds::HasOpenFile() const { return mOpen; }

// ---- the read ----

void FbxFileReader3ds::ReadOptions()
{
    FbxIOSettings* settings = IOSettingsObject();
    // Each flag is on unless the settings say otherwise: true is the default for an option that is
    // not declared, and also the value when there is no settings object at all.
    auto option = [settings](const char* path, bool& flag) {
        flag = settings != nullptr ? settings->GetBoolOption(path, true) : true;
    };
    option(k3dsOptionTexture, mTexture);
    option(k3dsOptionMaterial, mMaterial);
    option(k3dsOptionAnimation, mAnimation);
    option(k3dsOptionMesh, mMesh);
    option(k3dsOptionLight, mLight);
    option(k3dsOptionCamera, mCamera);
    option(k3dsOptionFilter, mFilter);
    option(k3dsOptionAmbientLight, mAmbientLight);
    option(k3dsOptionSmoothgroup, mSmoothgroup);
    option(k3dsOptionReferenceNode, mReferenceNode);
    option(k3dsOptionRescaling, mRescaling);
}

// The gate used after toolkit calls. The toolkit records its errors itself, and this method
// carries the text into the reader's status, but only while that status is still clear, so the
// first error is the one the caller sees.
bool FbxFileReader3ds::ToolkitFailed()
{
    if (mToolkit->mErrorPending == 0) return false;
    if (GetStatus().GetCode() == 0) Ftk3dsReportError(*mToolkit, GetStatus(), Ftk3dsLastErrorText(*mToolkit));
    return true;
}

// These arrays run in parallel and have to be emptied together: mMeshes, mFbxMeshes and
// mMeshMaterials share one index, and mMeshNodes shares another with mMeshMotions. The same holds
// for lights and cameras. The FBX objects were created in the scene, so clearing drops the
// pointers and leaves the objects alone.
void FbxFileReader3ds::ClearRecords()
{
    mMeshes.clear();
    mMeshMotions.clear();
    mOmniLights.clear();
    mSpotLights.clear();
    mOmniMotions.clear();
    mSpotMotions.clear();
    mCameras.clear();
    mCameraMotions.clear();
    mMaterials.clear();
    mFbxMeshes.clear();
    mMeshMaterials.clear();
    mFbxOmniLights.clear();
    mFbxSpotLights.clear();
    mFbxSpotTargets.clear();
    mFbxCameras.clear();
    mFbxCameraTargets.clear();
    mMeshNodes.clear();
    mUnkeyedMeshNodes.clear();
    mOmniNodes.clear();
    mSpotNodes.clear();
    mSpotTargetNodes.clear();
    mCameraNodes.clear();
    mCameraTargetNodes.clear();
    mTextures.clear();
    mTexturesByName.clear();
    mMeshSettings.reset();
}

// Runs in three stages: the chunk tree is loaded, its contents are fetched into record arrays, and
// BuildScene turns those into scene objects. A toolkit error in the first two stages ends the read
// before any node is made.
bool FbxFileReader3ds::Read(FbxObject* document)
{
    Toolkit3ds& tk = *mToolkit;
    Ftk3dsSetStatus(tk, &GetStatus());
    if (document == nullptr) {
        GetStatus().SetError(1, "Invalid document handle");
        return false;
    }
    // Must come before the static_cast to FbxScene below, which does no check of its own.
    if (!document->Is(FbxScene::StaticClassId())) {
        GetStatus().SetError(1, "Document not supported");
        return false;
    }
    ReadOptions();
    mScale = mRescaling ? 2.54 : 1.0;
    ClearRecords();
    mScene = static_cast<FbxScene*>(document);
    mReferenceRoot = nullptr;
    mAnimStack = nullptr;
    mAnimLayer = nullptr;

    Ftk3dsInitDatabase(tk, &mDatabase);
    if (ToolkitFailed()) return false;
    // Covers the case where the toolkit left the pointer null without raising an error. The code
    // below dereferences the database without asking again, and the mesh settings get the same
    // treatment.
    if (!mDatabase) mDatabase = std::make_unique<Ftk3dsDatabase>();
    if (mFile == nullptr) {
        // The path given to OpenFile could not be opened.
        if (tk.mErrorPending == 0) PushError3ds(tk, ERR_OPENING_FILE);
        ToolkitFailed();
        return false;
    }
    Ftk3dsLoadDatabase(tk, mFile, mDatabase.get());
    if (ToolkitFailed()) return false;
    Ftk3dsInitMeshSettings(tk, mMeshSettings);
    if (!mMeshSettings) mMeshSettings = std::make_unique<Ftk3dsMeshSettings>();
    Ftk3dsGetMeshSettings(tk, *mDatabase, mMeshSettings);
    if (ToolkitFailed()) return false;
    if (!mMeshSettings) mMeshSettings = std::make_unique<Ftk3dsMeshSettings>();
    // Only a positive master scale counts; zero, a negative value or NaN leaves the factor as it
    // was. With rescaling on and a master scale of 10, mScale becomes 2.54 * 10 = 25.4.
    if (mMeshSettings->masterScale > 0.0f) mScale *= mMeshSettings->masterScale;
    mAmbient[0] = mMeshSettings->ambientLight.r;
    mAmbient[1] = mMeshSettings->ambientLight.g;
    mAmbient[2] = mMeshSettings->ambientLight.b;

    Ftk3dsDatabase& db = *mDatabase;
    // Fetches `count` records by index into the array; false at the first toolkit error.
    auto fetch = [&](auto& records, uint32_t count, auto get) {
        for (uint32_t i = 0; i < count; ++i) {
            records.emplace_back();
            get(tk, db, i, records.back());
            if (ToolkitFailed()) return false;
            // A record the toolkit left null is replaced by an empty one instead of being dropped.
            // Array position i thus stays the toolkit's index i, and later loops can dereference
            // each record without a null test.
            if (!records.back()) records.back() = std::make_unique<typename std::decay_t<decltype(records.back())>::element_type>();
        }
        return true;
    };

    // Meshes are fetched with the mesh option off as well, because their names supply the nodes of
    // a file without keyframer data. CreateNodes is where the option takes effect.
    if (!fetch(mMeshes, Ftk3dsMeshCount(tk, db), Ftk3dsGetMeshByIndex)) return false;
    if (mLight) {
        if (!fetch(mOmniLights, Ftk3dsOmnilightCount(tk, db), Ftk3dsGetOmnilightByIndex)) return false;
        if (!fetch(mSpotLights, Ftk3dsSpotlightCount(tk, db), Ftk3dsGetSpotlightByIndex)) return false;
    }
    if (mCamera && !fetch(mCameras, Ftk3dsCameraCount(tk, db), Ftk3dsGetCameraByIndex)) return false;
    if (!fetch(mMaterials, Ftk3dsMaterialCount(tk, db), Ftk3dsGetMaterialByIndex)) return false;

    const uint32_t meshMotions = Ftk3dsObjectMotionCount(tk, db);
    if (ToolkitFailed()) return false;
    // Nodes are made from motion records, not from meshes. A file without object motions therefore
    // gets one initialised record per mesh, carrying the mesh's name, so that CreateNodes finds
    // each mesh by its name as usual.
    if (meshMotions != 0) {
        if (!fetch(mMeshMotions, meshMotions, Ftk3dsGetObjectMotionByIndex)) return false;
    } else {
        for (const auto& meshRecord : mMeshes) {
            auto& motion = mMeshMotions.emplace_back();
            Ftk3dsInitObjectMotion(tk, motion, 0, 0, 0, 0, 0);
            if (ToolkitFailed()) return false;
            if (!motion) motion = std::make_unique<Ftk3dsObjectMotion>();
            motion->name = meshRecord->name.substr(0, kFtk3dsObjectNameMax);
        }
    }
    // Keyframer records of lights and cameras; one empty record per object when the file has none.
    auto motions = [&](auto& records, uint32_t count, auto get, const auto& objects, auto init) {
        if (count == 0) {
            for (const auto& object : objects) {
                auto& motion = records.emplace_back();
                init(motion);
                if (ToolkitFailed()) return false;
                if (!motion) motion = std::make_unique<typename std::decay_t<decltype(motion)>::element_type>();
                motion->name = object->name.substr(0, kFtk3dsObjectNameMax);
            }
            return true;
        }
        return fetch(records, count, get);
    };
    if (mLight) {
        // No more motions are read than there are lights: 5 omni motions with 3 omni lights give
        // the first 3. Without any light the count is 0, and the fallback then loops over an empty
        // list, so no node results.
        const uint32_t omni = std::min<uint32_t>(Ftk3dsOmniMotionCount(tk, db), uint32_t(mOmniLights.size()));
        if (!motions(mOmniMotions, omni, Ftk3dsGetOmniMotionByIndex, mOmniLights,
                     [&](auto& m) { Ftk3dsInitOmniMotion(tk, m, 0, 0); }))
            return false;
        const uint32_t spot = std::min<uint32_t>(Ftk3dsSpotMotionCount(tk, db), uint32_t(mSpotLights.size()));
        if (!motions(mSpotMotions, spot, Ftk3dsGetSpotMotionByIndex, mSpotLights,
                     [&](auto& m) { Ftk3dsInitSpotMotion(tk, m, 0, 0, 0, 0, 0, 0); }))
            return false;
    }
    if (mCamera) {
        if (!motions(mCameraMotions, Ftk3dsCameraMotionCount(tk, db), Ftk3dsGetCameraMotionByIndex, mCameras,
                     [&](auto& m) { Ftk3dsInitCameraMotion(tk, m, 0, 0, 0, 0); }))
            return false;
    }

    // The database has to outlive this call: the background colour and the chunk position in the
    // warning of KeepUnkeyedMeshes are both looked up in it while the scene is built.
    if (!BuildScene(mScene)) return false;
    FbxMaterialRemapper remapper(&GetManager(), nullptr);
    remapper.ConvertScene(mScene);
    // Kept in a variable so that the release happens even when the status already holds an error.
    // A nonzero status then makes the read return false although the scene has been filled, for
    // instance after a mesh that could only be imported in part.
    const bool released = ReleaseDatabase();
    return released && GetStatus().GetCode() == 0;
}

bool FbxFileReader3ds::ReleaseDatabase()
{
    Toolkit3ds& tk = *mToolkit;
    mMeshSettings.reset();
    Ftk3dsReleaseDatabase(tk, &mDatabase);
    mTexturesByName.clear();
    Ftk3dsCloseAllFiles(tk);
    // Ftk3dsCloseAllFiles has closed this file too, so the pointer is dropped to keep CloseFile
    // from closing it again. mOpen is left as it is. Another Read needs a new open first and
    // otherwise ends in ERR_OPENING_FILE.
    mFile = nullptr;
    return !ToolkitFailed();
}

// The scale must be applied once. With a reference node, lengths stay in file units and the
// scaling of "Fbx_Root" enlarges them; without one, the factor goes into each value. At scale
// 2.54, a length of 10 is returned as 10 in the first case and as 25.4 in the second.
double FbxFileReader3ds::Length(double value) const { return mReferenceNode ? value : value * mScale; }

// Serves the scene's built-in producer cameras as well as those of the file. Only the solid colour
// of the background is used. A toolkit error is not handled here but stays pending for the next
// ToolkitFailed of a caller.
void FbxFileReader3ds::SetBackgroundColor(FbxCamera* camera)
{
    if (camera == nullptr || !mDatabase) return;
    std::unique_ptr<Ftk3dsBackground> background;
    Ftk3dsInitBackground(*mToolkit, background);
    if (!background) background = std::make_unique<Ftk3dsBackground>();
    Ftk3dsGetBackground(*mToolkit, *mDatabase, background);
    if (!background) return;
    const double color[3] = {background->solid.r, background->solid.g, background->solid.b};
    FbxObjectProperty property = camera->Property(FbxCamera::BackgroundColor);
    property.SetDouble3(color);
}

// ---- the scene ----

bool FbxFileReader3ds::BuildScene(FbxScene* scene)
{
    mScene = scene;
    if (scene == nullptr) return false;
    if (FbxGlobalSettings* settings = scene->GetGlobalSettings()) {
        FbxRgbaValue ambient;
        if (mAmbientLight) {
            ambient = FbxRgbaValue(mAmbient[0], mAmbient[1], mAmbient[2], 1.0);
        } else {
            // With the option off, black is written explicitly, so an ambient colour the scene
            // already had does not survive the import.
            ambient = FbxRgbaValue(0.0, 0.0, 0.0, 1.0);
        }
        settings->WriteAmbientColor(ambient);
    }
    if (FbxSceneCameraSettings* cameras = scene->GetCameraSettings()) {
        for (FbxCamera* camera : {cameras->ProducerPerspective(), cameras->ProducerTop(), cameras->ProducerBottom(),
                                  cameras->ProducerFront(), cameras->ProducerBack(), cameras->ProducerRight(),
                                  cameras->ProducerLeft()}) {
            SetBackgroundColor(camera);
        }
    }
    if (ToolkitFailed()) return false;
    if (mMaterial && !ImportMaterials()) return false;
    // Attributes come before nodes because CreateNodes picks them from the arrays filled here. All
    // nodes must in turn exist before any is parented, since parents are found by name in the
    // scene and may stand later in the file than their children.
    if (!CreateAttributes()) return false;
    CreateNodes();
    // Created ahead of the parenting steps because ParentByName uses it as the fallback parent.
    // Its scaling carries the factor that Length leaves out in this mode.
    if (mReferenceNode) {
        mReferenceRoot = FbxNode::CreateIn(scene, "Fbx_Root");
        if (mReferenceRoot != nullptr) {
            scene->GetRootNode()->AddChild(mReferenceRoot);
            const double scaling[3] = {mScale, mScale, mScale};
            mReferenceRoot->LclScaling.Set(scaling);
        }
    }
    if (!ParentMeshNodes()) return false;
    ParentOmniNodes();
    ParentSpotNodes();
    ParentCameraNodes();

    if (mAnimation) {
        mAnimStack = FbxAnimStack::CreateIn(scene, "Take 001");
        mAnimLayer = mAnimStack != nullptr ? FbxAnimLayer::CreateIn(scene, "Base Layer") : nullptr;
        if (mAnimLayer != nullptr) {
            mAnimStack->AddMember(mAnimLayer);
        } else {
            // Without both stack and layer there is nothing to hold curves, so animation is
            // switched off for this read only; ReadOptions sets the flag afresh in the next one.
            mAnimation = false;
        }
    }
    // Called with animation off as well. The layer pointer is null then, which the Animate methods
    // have to allow for.
    if (!AnimateMeshNodes() || !AnimateOmniNodes() || !AnimateSpotNodes() || !AnimateCameraNodes()) return false;

    if (mAnimStack != nullptr) {
        FbxTickTimeSpan span;
        const bool keyed = scene->GetRootNode()->GetAnimationInterval(span, mAnimStack);
        // An interval with no length is treated like no keys at all. A single key at frame 10
        // gives equal start and stop, and the take then runs from 0 to frame 150 instead.
        if (!keyed || span.GetStart().Get() >= span.GetStop().Get()) {
            FbxTickTime end;
            end.SetTimeCodeInt(0, 0, 0, kDefaultEndFrame, 0, kFramesPerSecondMode);
            span.Set(FbxTickTime(0), end);
        }
        // The active stack name and the take record both use the stack's own name, which ties the
        // stored time span to this stack.
        scene->ActiveAnimStackName.SetText(mAnimStack->GetName());
        FbxTakeRecord take;
        take.name = mAnimStack->GetName();
        take.localTimeSpan = span;
        take.referenceTimeSpan = span;
        scene->StoreTakeRecord(take);
    }
    return true;
}

bool FbxFileReader3ds::CreateAttributes()
{
    for (std::size_t i = 0; i < mMeshes.size(); ++i) {
        FbxMesh* mesh = FbxMesh::CreateIn(mScene, "");
        // Pushed even when creation failed. A null entry keeps mFbxMeshes[i] and mMeshMaterials[i]
        // in step with mMeshes[i], and the code that picks a mesh tests for null. Lights, cameras
        // and their targets are stored the same way.
        mFbxMeshes.push_back(mesh);
        mMeshMaterials.emplace_back();
        // A mesh whose faces name points it lacks stays as far as it was filled; the status tells.
        if (mesh != nullptr && !mMeshes[i]->faces.empty()) ImportMesh(*mMeshes[i], mesh, i);
    }
    for (const auto& record : mOmniLights) {
        FbxLight* light = FbxLight::CreateIn(mScene, "");
        if (light != nullptr) light->LightType.Set(FbxLight::ePoint);
        mFbxOmniLights.push_back(light);
        (void)record;
    }
    for (const auto& record : mSpotLights) {
        FbxLight* light = FbxLight::CreateIn(mScene, "");
        if (light != nullptr) {
            light->LightType.Set(FbxLight::eSpot);
            if (record->spot && record->spot->projector != 0)
                light->FileName.Set(FbxText(record->spot->projectorName.c_str()));
        }
        mFbxSpotLights.push_back(light);
        mFbxSpotTargets.push_back(FbxMarker::CreateIn(mScene, ""));
    }
    for (const auto& record : mCameras) {
        FbxCamera* camera = FbxCamera::CreateIn(mScene, "");
        mFbxCameras.push_back(camera);
        mFbxCameraTargets.push_back(FbxMarker::CreateIn(mScene, ""));
        if (camera != nullptr) SetupCamera(*record, camera);
    }
    return true;
}

void FbxFileReader3ds::SetupCamera(const Ftk3dsCamera& record, FbxCamera* camera)
{
    camera->WriteNearPlane(record.nearRange * mScale);
    // The far plane is set ten times farther out than the record's range: 100 at scale 2.54
    // becomes 2540, while the near plane takes only the scale.
    camera->WriteFarPlane(record.farRange * mScale * 10.0);
    // A file with lens 0 has no field of view to give: the default 45 degrees is taken.
    const double fov = (record.fov > 0.0f && std::isfinite(record.fov)) ? record.fov : 45.0;
    FbxObjectProperty focalLength = camera->Property(FbxCamera::FocalLength);
    // The fallback above keeps zero, negative, infinite and NaN angles out of this division. The
    // focal length is inversely proportional to the angle: 48 degrees give 50, and 24 degrees give
    // 100.
    focalLength.SetDouble(2400.0 / fov);
    camera->WriteApertureMode(1);
    SetBackgroundColor(camera);
}

// Makes one node per motion record and hangs the attribute of the same name on it, the first match
// winning. Nodes are stored even when null or left without an attribute, because the parenting
// methods use one index for both the node and its motion.
void FbxFileReader3ds::CreateNodes()
{
    // Marks, by mesh index, the meshes that some motion has claimed. What is still false
    // afterwards goes to KeepUnkeyedMeshes.
    std::vector<bool> keyed(mMeshes.size(), false);
    for (const auto& motion : mMeshMotions) {
        FbxNode* node = FbxNode::CreateIn(mScene, NodeName(motion->name, motion->instance).c_str());
        mMeshNodes.push_back(node);
        if (node == nullptr || !mMesh) continue;
        std::size_t found = mMeshes.size();
        for (std::size_t i = 0; i < mMeshes.size(); ++i) {
            if (mMeshes[i]->name == motion->name) {
                found = i;
                break;
            }
        }
        if (found == mMeshes.size() || mFbxMeshes[found] == nullptr) continue;
        keyed[found] = true;
        FbxMesh* mesh = mFbxMeshes[found];
        node->SetNodeAttribute(mesh);
        // The points are moved so that the pivot is the node's origin.
        const FbxVec4d pivot(Length(motion->pivot.x), Length(motion->pivot.z), Length(-motion->pivot.y), 0.0);
        // The pivot above was turned from file axes to scene axes, (x, y, z) becoming (x, z, -y).
        // At scale 1, a file pivot of (1, 2, 3) is (1, 3, -2), and a point at (5, 5, 5) moves to
        // (4, 2, 7).
        FbxVec4d* points = mesh->GetControlPoints();
        for (int32_t p = 0; points != nullptr && p < mesh->GetControlPointsCount(); ++p) {
            points[p] = FbxVec4d(points[p][0] - pivot[0], points[p][1] - pivot[1], points[p][2] - pivot[2],
                                 points[p][3]);
        }
        for (FbxSurfacePhong* material : mMeshMaterials[found]) node->AttachMaterial(material);
        mMeshMaterials[found].clear();
        if (mesh->CountReferencedValues(0, kFbxLayerTextureDiffuse) > 0) node->AssignShadingMode(4);
    }
    // Skipped with the mesh option off: the loop above then marks nothing, and every mesh would
    // look unclaimed and be put into the scene after all.
    if (mMesh) KeepUnkeyedMeshes(keyed);
    for (const auto& motion : mOmniMotions) {
        FbxNode* node = FbxNode::CreateIn(mScene, NodeName(motion->name, "").c_str());
        mOmniNodes.push_back(node);
        if (node == nullptr || !mLight) continue;
        for (std::size_t i = 0; i < mOmniLights.size(); ++i) {
            if (mOmniLights[i]->name == motion->name) {
                if (mFbxOmniLights[i] != nullptr) node->SetNodeAttribute(mFbxOmniLights[i]);
                break;
            }
        }
    }
    for (const auto& motion : mSpotMotions) {
        FbxNode* node = FbxNode::CreateIn(mScene, NodeName(motion->name, "").c_str());
        // A spotlight needs a second node for the point it aims at. Light and target are pushed in
        // pairs, so index i means the same spotlight in both arrays and in mSpotMotions; cameras
        // below follow the same scheme.
        FbxNode* target = FbxNode::CreateIn(mScene, NodeName(motion->name + ".Target", "").c_str());
        mSpotNodes.push_back(node);
        mSpotTargetNodes.push_back(target);
        if (node == nullptr || target == nullptr || !mLight) continue;
        for (std::size_t i = 0; i < mSpotLights.size(); ++i) {
            if (mSpotLights[i]->name == motion->name) {
                if (mFbxSpotLights[i] != nullptr) node->SetNodeAttribute(mFbxSpotLights[i]);
                if (mFbxSpotTargets[i] != nullptr) target->SetNodeAttribute(mFbxSpotTargets[i]);
                break;
            }
        }
    }
    for (const auto& motion : mCameraMotions) {
        FbxNode* node = FbxNode::CreateIn(mScene, NodeName(motion->name, "").c_str());
        FbxNode* target = FbxNode::CreateIn(mScene, NodeName(motion->name + ".Target", "").c_str());
        mCameraNodes.push_back(node);
        mCameraTargetNodes.push_back(target);
        if (node == nullptr || target == nullptr || !mCamera) continue;
        for (std::size_t i = 0; i < mCameras.size(); ++i) {
            if (mCameras[i]->name == motion->name) {
                if (mFbxCameras[i] != nullptr) node->SetNodeAttribute(mFbxCameras[i]);
                if (mFbxCameraTargets[i] != nullptr) target->SetNodeAttribute(mFbxCameraTargets[i]);
                break;
            }
        }
    }
}

void FbxFileReader3ds::KeepUnkeyedMeshes(const std::vector<bool>& keyed)
{
    // A keyframer that names no mesh of the file (a name damaged in either
    // place) would leave the mesh out of the scene with nothing said: it
    // gets a node of its own under a name it can carry, with its points
    // where the mesh editor put them, and a warning naming its chunk.
    for (std::size_t i = 0; i < mMeshes.size() && i < mFbxMeshes.size(); ++i) {
        if (keyed[i] || mFbxMeshes[i] == nullptr) continue;
        const std::string name = PrintableObjectName3ds(mMeshes[i]->name, i);
        FbxNode* node = FbxNode::CreateIn(mScene, NodeName(name, "").c_str());
        if (node == nullptr) continue;
        FbxMesh* mesh = mFbxMeshes[i];
        node->SetNodeAttribute(mesh);
        for (FbxSurfacePhong* material : mMeshMaterials[i]) node->AttachMaterial(material);
        mMeshMaterials[i].clear();
        if (mesh->CountReferencedValues(0, kFbxLayerTextureDiffuse) > 0) node->AssignShadingMode(4);
        // Collected apart from mMeshNodes, whose entries must each have a motion at the same
        // index. ParentMeshNodes places these nodes separately.
        mUnkeyedMeshNodes.push_back(node);
        ChunkNode3ds* chunk = nullptr;
        // Searches with the name as it stands in the file, since the cleaned-up one may differ
        // from what the chunk holds. If nothing is found, the warning simply leaves out the byte
        // position.
        if (mDatabase) Ftk3dsFindNamedObject(*mToolkit, mDatabase.get(), mMeshes[i]->name.c_str(), &chunk);
        std::string where = chunk != nullptr ? " (the named object at byte " + std::to_string(chunk->position) + ")" : "";
        PostInterchangeWarning(&GetManager(), ("Mesh \"" + name + "\"" + where +
                                               " is named by no object of the keyframer: kept in a node of its own, "
                                               "unanimated")
                                                  .c_str());
    }
}

// ---- hierarchy ----

void FbxFileReader3ds::ParentByName(FbxNode* node, const std::string& parentName)
{
    if (node == nullptr) return;
    // The place for nodes that name no parent, or one that cannot be used: the reference node when
    // there is one, so that its scaling reaches them, otherwise the scene's root.
    FbxNode* fallback = mReferenceRoot != nullptr ? mReferenceRoot : mScene->GetRootNode();
    FbxNode* parent = nullptr;
    if (!parentName.empty()) {
        FbxObject* found = mScene->FindNodeByName(parentName.c_str());
        // A node that names itself as parent, or whose own name is what the search returns, must
        // not become its own child. It goes to the fallback instead.
        if (found != nullptr && found != node && found->Is(FbxNode::StaticClassId()))
            parent = static_cast<FbxNode*>(found);
    }
    // AddChild may refuse the parent that was found. The node is then attached to the fallback, so
    // it does not stay outside the hierarchy.
    if (parent == nullptr || !parent->AddChild(node)) fallback->AddChild(node);
}

bool FbxFileReader3ds::ParentMeshNodes()
{
    for (std::size_t i = 0; i < mMeshNodes.size(); ++i) ParentByName(mMeshNodes[i], mMeshMotions[i]->link.parent);
    // These meshes have no motion record and so no parent name; the empty text sends them straight
    // to the fallback parent.
    for (FbxNode* node : mUnkeyedMeshNodes) ParentByName(node, "");
    return true;
}

bool FbxFileReader3ds::ParentOmniNodes()
{
    for (std::size_t i = 0; i < mOmniNodes.size(); ++i) ParentByName(mOmniNodes[i], mOmniMotions[i]->link.parent);
    return true;
}

bool FbxFileReader3ds::ParentSpotNodes()
{
    for (std::size_t i = 0; i < mSpotNodes.size(); ++i) {
        const Ftk3dsSpotMotion& motion = *mSpotMotions[i];
        ParentByName(mSpotNodes[i], motion.link.parent);
        // A target without a parent of its own takes the light's. If the light hangs under "Arm"
        // and the target names nothing, both end up under "Arm" and move together.
        ParentByName(mSpotTargetNodes[i], motion.target.link.parent.empty() ? motion.link.parent
                                                                            : motion.target.link.parent);
        if (mSpotNodes[i] != nullptr && mSpotTargetNodes[i] != nullptr) {
            mSpotNodes[i]->AssignLookAtTarget(mSpotTargetNodes[i]);
            // In FBX a node turns its +X axis toward its target, while a light shines along -Y. A
            // quarter turn about Z brings -Y onto +X. A camera already looks along +X, so
            // ParentCameraNodes sets no such rotation.
            mSpotNodes[i]->SetPostTargetRotation(FbxVec4d(0.0, 0.0, 90.0, 0.0));
        }
    }
    return true;
}

bool FbxFileReader3ds::ParentCameraNodes()
{
    for (std::size_t i = 0; i < mCameraNodes.size(); ++i) {
        const Ftk3dsCameraMotion& motion = *mCameraMotions[i];
        ParentByName(mCameraNodes[i], motion.link.parent);
        ParentByName(mCameraTargetNodes[i], motion.target.link.parent.empty() ? motion.link.parent
                                                                              : motion.target.link.parent);
        if (mCameraNodes[i] != nullptr && mCameraTargetNodes[i] != nullptr)
            mCameraNodes[i]->AssignLookAtTarget(mCameraTargetNodes[i]);
    }
    return true;
}

// ---- settings and registration ----

void Fill3dsReaderSettings(FbxIOSettings& settings)
{
    const FbxObjectProperty fileFormat = settings.FindOption("Import|AdvOptGrp|FileFormat");
    // The 3DS options can only hang below the importer's file format group. When that group is
    // absent, the settings are left untouched.
    if (!fileFormat.IsValid()) return;
    const FbxValueType* text = FbxManager::GetDataTypeFromName("KString");
    const FbxValueType* boolean = FbxManager::GetDataTypeFromName("bool");
    if (text == nullptr || boolean == nullptr) return;
    FbxObjectProperty group = settings.FindOption(k3dsImportGroup);
    if (!group.IsValid()) group = settings.AddGroup(fileFormat, "Max_3ds", *text, "3ds Max");
    if (!group.IsValid()) return;
    static const char* const kOptions[] = {"Texture", "Material", "Animation", "Mesh", "Light", "Camera",
                                           "Filter", "AmbientLight", "Smoothgroup", "ReferenceNode", "Rescaling"};
    // The declared default is on, matching what ReadOptions assumes for an option it cannot find.
    const bool on = true;
    for (const char* name : kOptions) {
        // Appended, not a chain of +: GCC 12 takes that chain's temporaries
        // for an overrun at -O2 (-Warray-bounds).
        std::string path = k3dsImportGroup;
        path += '|';
        path += name;
        // An option that already exists keeps its value, so filling the same settings twice
        // neither duplicates entries nor resets a choice made in between.
        if (settings.FindOption(path.c_str()).IsValid()) continue;
        settings.AddOption(group, name, *boolean, name, &on);
    }
}

namespace {

// Answers format queries for both the reader and the writer. The lists end in a null entry and are
// static, so pointers into them stay valid after the return.
void* Max3dsInfo(int request, int)
{
    static const char* const extensions[] = {"3ds", nullptr};
    static const char* const descriptions[] = {"3D Studio 3DS (*.3ds)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions);
}

} // namespace

// The reader reports into the importer's status when there is an importer; otherwise it is given a
// null status. The object is created with new and handed to the caller as a raw pointer.
FbxFileReader* Create3dsReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    return new FbxFileReader3ds(*manager, formatIndex, status);
}

bool Register3dsReader(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    // Built-in entries carry no settings callback: an option that is not declared reads as on.
    return registry.RegisterReaders(Create3dsReader, Max3dsInfo, outFirst, outCount, nullptr, false);
}

bool Register3dsWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
#ifdef TESS_3DS_WRITER_BUILT
    return registry.RegisterWriters(Create3dsWriter, Max3dsInfo, outFirst, outCount, nullptr, false);
#else
    (void)registry;
    outFirst = -1;
    outCount = 0;
    return false;
#endif
}

} // namespace Tessarine::fbx
