// FBX 5 "Media" (one clip per distinct image or video file, with the names the texture records refer to),
// "Switcher" (the scene's cameras and its camera switcher) and "GoboManager" (the lights' gobo files).
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Gathers the T objects connected to the object's root property, in the order of the query's
// indices. The query on T's class id is what makes the static_cast valid, so a change to the query
// must keep that match. Null results are skipped, so callers can dereference every entry.
template <typename T>
std::vector<T*> SourcesOf(const FbxObject& object)
{
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(T::StaticClassId());
    const FbxObjectProperty& root = object.RootProperty();
    const int32_t count = root.GetSrcObjectCountMatching(query);
    std::vector<T*> out;
    for (int32_t i = 0; i < count; ++i) {
        if (FbxObject* source = root.GetSrcObjectMatching(query, i)) out.push_back(static_cast<T*>(source));
    }
    return out;
}

// The media list of one write: distinct paths and the unique clip names given to them.
struct MediaList {
    // paths and names run in parallel: names[i] is the clip name of paths[i]. NameOf appends to
    // both together, and WriteMedia walks them with one index.
    std::vector<std::string> paths;
    std::vector<std::string> names;

    // The clip name of a file (its base name made unique); empty, and nothing listed, without a path or name.
    std::string NameOf(const char* fileName, bool keepExtension)
    {
        const FbxText path = FbxPathTools::Clean(fileName ? fileName : "");
        const FbxText base = FbxPathTools::GetFileName(path.GetChars(), keepExtension);
        if (path.IsEmpty() || base.IsEmpty()) return base.GetChars();
        // A path already listed returns its earlier name, whatever keepExtension says this time. A
        // video whose file a texture has already listed therefore adds no second clip.
        for (size_t i = 0; i < paths.size(); ++i) {
            if (paths[i] == path.GetChars()) return names[i];
        }
        std::string candidate = base.GetChars();
        // Counts up until the name is free. With extensions dropped, "a/wood.png", "b/wood.png"
        // and "c/wood.png" become "wood", "wood1" and "wood2"; the number goes on the base name
        // each time, not on the last candidate.
        for (int counter = 1; Contains(candidate); ++counter) candidate = std::string(base.GetChars()) + std::to_string(counter);
        paths.emplace_back(path.GetChars());
        names.push_back(candidate);
        return candidate;
    }
    bool Contains(const std::string& name) const
    {
        for (const std::string& n : names) {
            if (n == name) return true;
        }
        return false;
    }
};

} // namespace

// Lists the textures' files first, then the videos', writes one clip per distinct path and returns
// their number. It has to run before the texture records are written, since it sets the media
// names they refer to, and RestoreMediaNames has to follow the write. The textures must stay alive
// until then, because the undo list holds pointers to them.
int FbxFileWriter5::WriteMedia(FbxScene& scene, bool embed)
{
    MediaList media;
    for (int32_t i = 0; i < scene.GetTextureCount(); ++i) {
        FbxObject* object = scene.GetTexture(i);
        // The cast below depends on this class check; a texture of another class adds no clip.
        if (!object || !object->Is(FbxFileTexture::StaticClassId())) continue;
        auto* texture = static_cast<FbxFileTexture*>(object);
        const std::string name = media.NameOf(texture->GetFileName(), false);
        // The texture records name their clip through the media name; the former name is put back after the
        // write.
        if (name != texture->MediaNameText().GetChars()) {
            // The former name is recorded before AssignMediaName replaces it. Textures whose name
            // already matches are left out of the undo list.
            mReplacedMediaNames.emplace_back(texture, texture->MediaNameText());
            texture->AssignMediaName(name.c_str());
        }
    }
    // Called for its effect on the list, so the returned name is not used. Videos keep their
    // extension: "clips/walk.avi" is listed as "walk.avi".
    for (FbxVideo* video : SourcesOf<FbxVideo>(scene)) media.NameOf(video->GetFileName().GetChars(), true);

    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Media");
    file.FieldWriteBlockBegin();
    file.FieldWriteBegin("Video");
    file.FieldWriteBlockBegin();
    for (size_t i = 0; i < media.paths.size(); ++i) {
        file.FieldWriteBegin("Video");
        file.FieldWriteString(media.names[i].c_str());
        file.FieldWriteBlockBegin();
        file.FieldWriteStringField("Type", "Clip");
        WriteMediaFileFields(media.paths[i].c_str(), embed);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return static_cast<int>(media.paths.size());
}

// Undoes the assignments in reverse, so a texture recorded more than once ends up with its oldest
// name. Clearing the list makes a second call do nothing.
void FbxFileWriter5::RestoreMediaNames()
{
    for (auto it = mReplacedMediaNames.rbegin(); it != mReplacedMediaNames.rend(); ++it)
        static_cast<FbxFileTexture*>(it->first)->AssignMediaName(it->second.GetChars());
    mReplacedMediaNames.clear();
}

bool FbxFileWriter5::WriteMediaFileFields(const char* path, bool embed)
{
    FbxFieldFile& file = *mContainer;
    // Embedding takes both the caller's request and a binary container. In a text file the request
    // falls back to the two path fields, and the function returns true.
    const bool embedding = embed && file.IsBinary();
    if (embedding) {
        file.FieldWriteIntField("Version", 101);
        file.FieldWriteIntField("OriginalFormat", 1);
        file.FieldWriteStringField("OriginalFilename", path);
    }
    file.FieldWriteStringField("Filename", path);
    const FbxText relative = file.MakeRelativePath(path);
    file.FieldWriteStringField("RelativeFilename", relative.GetChars());
    if (!embedding) return true;
    file.FieldWriteBegin("Content");
    // The result of storing the content becomes the return value. The "Content" field is closed
    // either way, so the nesting stays balanced.
    const bool ok = file.FieldWriteEmbeddedFile(path, relative.GetChars());
    file.FieldWriteEnd();
    return ok;
}

// Writes a fixed "Live" record with its five settings at 0; nothing in it comes from the scene.
void FbxFileWriter5::WriteLiveVideo()
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Video");
    file.FieldWriteString("Video input 1");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Type", "Live");
    for (const char* name : {"Input", "Format", "Interleave", "Delay", "Online"}) file.FieldWriteIntField(name, 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Writes no section at all for a scene without cameras. The switcher's node goes through the same
// WriteModelBody as ordinary models, but without the channels and children list that
// WriteModelSection adds to those.
void FbxFileWriter5::WriteSwitcherSection(FbxScene& scene)
{
    const std::vector<FbxCamera*> cameras = SourcesOf<FbxCamera>(scene);
    if (cameras.empty()) return;
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Switcher");
    file.FieldWriteBlockBegin();
    FbxSceneCameraSettings* settings = scene.GetCameraSettings();
    FbxCameraSwitcher* switcher = settings ? settings->GetCameraSwitcher() : nullptr;
    // A switcher under no node has no model body to write.
    if (FbxNode* node = switcher ? switcher->GetNode() : nullptr) WriteModelBody(*node);
    file.FieldWriteBegin("CameraIndexName");
    for (FbxCamera* camera : cameras) file.FieldWriteString(camera->GetNameWithTypePrefix());
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void FbxFileWriter5::WriteGoboManager(FbxScene& scene)
{
    mContainer->FieldWriteBegin("GoboManager");
    mContainer->FieldWriteBlockBegin();
    WriteGobos(scene);
    mContainer->FieldWriteBlockEnd();
    mContainer->FieldWriteEnd();
}

// Collects first and writes afterwards: all distinct gobos, then the links, so the gobo a link
// names already has its record in the file.
void FbxFileWriter5::WriteGobos(FbxScene& scene)
{
    struct Link {
        FbxNode* node;
        std::string gobo;
    };
    std::vector<Gobo> gobos;
    std::vector<Link> links;
    int counter = 0;
    for (FbxLight* light : SourcesOf<FbxLight>(scene)) {
        Gobo gobo;
        // The counter advances for each light, shared gobo or not, so the numbers can have gaps.
        // If the first two lights match and the third differs, the records are "gobo-0" and
        // "gobo-2", and the first two lights both link to "gobo-0".
        gobo.name = "gobo-" + std::to_string(counter++);
        FbxText goboPath;
        gobo.path = light->FileName.GetText(goboPath).GetChars();
        gobo.ground = light->DrawGroundProjection.GetBool();
        gobo.volumetric = light->DrawVolumetricLight.GetBool();
        gobo.frontFacing = light->DrawFrontFacingVolumetricLight.GetBool();
        std::string used = gobo.name;
        bool shared = false;
        // Lights share a gobo when the path and all three drawing flags agree; the same file with
        // one flag different gets a record of its own.
        for (const Gobo& earlier : gobos) {
            if (earlier.path == gobo.path && earlier.ground == gobo.ground && earlier.volumetric == gobo.volumetric
                && earlier.frontFacing == gobo.frontFacing) {
                used = earlier.name;
                shared = true;
                break;
            }
        }
        if (!shared) gobos.push_back(gobo);
        links.push_back({light->GetNode(), used});
    }
    FbxFieldFile& file = *mContainer;
    // Gobo records come out last found first, while the links below keep the order of the lights.
    for (auto it = gobos.rbegin(); it != gobos.rend(); ++it) {
        file.FieldWriteBegin("Gobo");
        file.FieldWriteBlockBegin();
        WriteGoboFields(*it);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    for (const Link& link : links) {
        // A light under no node has nothing to link.
        if (!link.node) continue;
        file.FieldWriteBegin("LightGobo");
        file.FieldWriteString(link.node->GetNameWithTypePrefix());
        file.FieldWriteString(link.gobo.c_str());
        file.FieldWriteEnd();
    }
}

void FbxFileWriter5::WriteGoboFields(const Gobo& gobo)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteIntField("Version", 250);
    file.FieldWriteStringField("GoboName", gobo.name.c_str());
    file.FieldWriteStringField("GoboPath", gobo.path.c_str());
    // The three values carry no names, so their order is their meaning: ground, volumetric, front
    // facing.
    file.FieldWriteBegin("DrawComponent");
    file.FieldWriteInt(gobo.ground ? 1 : 0);
    file.FieldWriteInt(gobo.volumetric ? 1 : 0);
    file.FieldWriteInt(gobo.frontFacing ? 1 : 0);
    file.FieldWriteEnd();
}

} // namespace Tessarine::fbx
