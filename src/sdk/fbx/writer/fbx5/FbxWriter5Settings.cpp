// FBX 5 records of the scene as a whole: the thumbnail, "SceneInfo", the global settings group ("AmbientRenderSettings",
// "FogOptions", "ShadowPlanes", "RendererSetting", "Settings" with the producer cameras and time settings) and the
// "Summary" section of binary files.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"

#include <cstring>
#include <string>

namespace Tessarine::fbx {

// Writes nothing unless the document holds a real thumbnail object with a size set. The class
// check has to come before the static_cast, because the scene thumbnail slot is typed as a plain
// FbxObject. WriteSceneInfo calls this once, and WriteSummary calls it again inside each take it
// lists, so the same picture can appear several times in one file.
void FbxFileWriter5::WriteThumbnail(FbxDocumentInfo& info)
{
    FbxObject* object = info.SceneThumbnailObject();
    if (!object || !object->Is(FbxThumbnail::StaticClassId())) return;
    auto* thumbnail = static_cast<FbxThumbnail*>(object);
    if (thumbnail->GetSize() == FbxThumbnail::eNotSet) return;
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Thumbnail");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteIntField("Format", thumbnail->GetDataFormat());
    file.FieldWriteIntField("Size", thumbnail->GetSize());
    file.FieldWriteIntField("ImageEncoding", 0);
    file.FieldWriteBegin("ImageData");
    // Only the bytes the picture holds are read.
    const uint8_t* pixels = thumbnail->GetThumbnailImage();
    // A thumbnail with a size but no image gives zero bytes here, so "ImageData" is still written,
    // just without values.
    const int32_t bytes = pixels ? thumbnail->GetReadableBytes() : 0;
    // Each byte becomes one integer value from 0 to 255, so the number of values equals the number
    // of bytes read.
    for (int32_t i = 0; i < bytes; ++i) file.FieldWriteInt(pixels[i]);
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// A null info writes nothing, which lets WriteSummary pass the scene's document info without
// testing it. The thumbnail goes between the version and "MetaData". Every FieldWriteBegin and
// FieldWriteBlockBegin is closed in reverse order, and an early return added in between would
// leave the nesting open.
void FbxFileWriter5::WriteSceneInfo(FbxDocumentInfo* info)
{
    if (!info) return;
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("SceneInfo");
    file.FieldWriteString("SceneInfo::GlobalInfo");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Type", "UserData");
    file.FieldWriteIntField("Version", 100);
    WriteThumbnail(*info);
    file.FieldWriteBegin("MetaData");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteStringField("Title", info->mTitle.GetChars());
    file.FieldWriteStringField("Subject", info->mSubject.GetChars());
    file.FieldWriteStringField("Author", info->mAuthor.GetChars());
    file.FieldWriteStringField("Keywords", info->mKeywords.GetChars());
    file.FieldWriteStringField("Revision", info->mRevision.GetChars());
    file.FieldWriteStringField("Comment", info->mComment.GetChars());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

namespace {

// Counts the descendants of a node without the node itself, by recursion, skipping null children.
// A root with two children, one of which has three leaf children, gives (1 + 0) + (1 + 3) = 5.
int32_t CountNodesBelow(const FbxNode& node)
{
    int32_t count = 0;
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        if (const FbxNode* child = node.GetChild(i)) count += 1 + CountNodesBelow(*child);
    }
    return count;
}

} // namespace

// Returns false before writing anything when the extension section cannot be created. Otherwise it
// writes the whole "Summary" field and closes the project. The caller supplies mediaCount; the
// other counts come from the scene or are fixed at 0.
bool FbxFileWriter5::WriteSummary(FbxScene& scene, int mediaCount)
{
    FbxFieldFile& file = *mContainer;
    if (!file.CreateExtensionSection(true)) return false;
    file.FieldWriteBegin("Summary");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);

    // The template mark: a node named "~fbxexport~" (after any name space) marks the file as a template.
    bool isTemplate = false;
    for (int32_t i = 0; i < scene.GetNodeCount() && !isTemplate; ++i) {
        FbxObject* node = scene.GetNode(i);
        if (!node) continue;
        const FbxText name = node->GetNameWithTypePrefix();
        // The last colon is used, so both a type prefix and nested name spaces are cut off:
        // "Model::Props:~fbxexport~" is compared as "~fbxexport~". A name without a colon is
        // compared whole.
        const char* colon = std::strrchr(name.GetChars(), ':');
        isTemplate = std::strcmp(colon ? colon + 1 : name.GetChars(), "~fbxexport~") == 0;
    }
    // The result is stored even when it is false, so a mark left in the options by an earlier
    // write does not carry over. The field below is then read back from the options.
    if (FbxIOSettings* options = OptionsObject()) options->SetBoolOption("Export|AdvOptGrp|Fbx|Template", isTemplate);
    file.FieldWriteIntField("Template", BoolOption("Export|AdvOptGrp|Fbx|Template", false) ? 1 : 0);
    const FbxIOSettings* options = OptionsObject();
    const FbxText password = options ? options->GetTextOption("Export|AdvOptGrp|Fbx|Password", "") : FbxText();
    // Enabling defaults to true, so an empty password is what normally turns protection off.
    // ApplyPassword makes the same two tests; keep both in step, or this flag will disagree with
    // the password set on the file. The password text itself is not written here.
    const bool protectedFile = BoolOption("Export|AdvOptGrp|Fbx|Password_Enable", true) && !password.IsEmpty();
    file.FieldWriteIntField("PasswordProtection", protectedFile ? 1 : 0);

    file.FieldWriteBegin("ContentCount");
    file.FieldWriteBlockBegin();
    // This version is a string, unlike the integer "Version" fields around it.
    file.FieldWriteStringField("Version", "100");
    // The root node is left out of the model count, and a scene without a root counts 0.
    file.FieldWriteIntField("Model", scene.GetRootNode() ? CountNodesBelow(*scene.GetRootNode()) : 0);
    file.FieldWriteIntField("Device", 0);
    file.FieldWriteIntField("Character", scene.GetCharacterCount());
    file.FieldWriteIntField("Actor", 0);
    // The character count is written a second time as the number of constraints.
    file.FieldWriteIntField("Constraint", scene.GetCharacterCount());
    file.FieldWriteIntField("Media", mediaCount);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    WriteSceneInfo(scene.GetDocumentInfo());

    file.FieldWriteBegin("Takes");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);
    file.FieldWriteStringField("Current", scene.ActiveAnimStackName.GetText().GetChars());
    for (const std::string& name : AnimStackNames(scene)) {
        if (name == "Default") continue;
        FbxTickTimeSpan local, reference;
        // Takes without time spans are left out, as is "Default" above, so fewer takes may be
        // listed than the scene has stack names.
        if (!TakeSpansOf(scene, name.c_str(), local, reference, false)) continue;
        const FbxTakeRecord* record = scene.FindTakeRecord(name.c_str());
        file.FieldWriteBegin("Take");
        file.FieldWriteString(name.c_str());
        file.FieldWriteBlockBegin();
        // A take may have no record, or one with an empty description. It is still listed, just
        // without "Comments".
        if (record && !record->description.IsEmpty())
            file.FieldWriteStringField("Comments", record->description.GetChars());
        file.FieldWriteTimeSpanField("LocalTime", local);
        file.FieldWriteTimeSpanField("ReferenceTime", reference);
        if (FbxDocumentInfo* info = scene.GetDocumentInfo()) WriteThumbnail(*info);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    file.CloseProject();
    return true;
}

// Ambient and fog are written for every scene, but "ShadowPlanes" needs at least one plane. The
// shadow switch and intensity are written by WriteShadowPlanes, so without planes they are not
// written either.
void FbxFileWriter5::WriteSceneSettings(FbxScene& scene)
{
    WriteAmbient(scene);
    WriteFog(scene);
    FbxSceneLightSettings* light = scene.GetLightSettings();
    if (light && light->GetShadowPlaneCount() > 0) {
        mContainer->FieldWriteBegin("ShadowPlanes");
        mContainer->FieldWriteBlockBegin();
        WriteShadowPlanes(scene);
        mContainer->FieldWriteBlockEnd();
        mContainer->FieldWriteEnd();
    }
}

void FbxFileWriter5::WriteAmbient(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    FbxGlobalSettings* settings = scene.GetGlobalSettings();
    // Without global settings the ambient colour falls back to opaque black.
    const FbxRgbaValue ambient = settings ? settings->ReadAmbientColor() : FbxRgbaValue(0.0, 0.0, 0.0, 1.0);
    file.FieldWriteBegin("AmbientRenderSettings");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);
    const double color[4] = {ambient.red, ambient.green, ambient.blue, ambient.alpha};
    file.FieldWriteDoublesField("AmbientLightColor", color, 4);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// The "FogOptions" block is written even without light settings, in which case it is empty.
void FbxFileWriter5::WriteFog(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    const FbxSceneLightSettings* light = scene.GetLightSettings();
    file.FieldWriteBegin("FogOptions");
    file.FieldWriteBlockBegin();
    if (light) {
        file.FieldWriteIntField("FlogEnable", light->GetFogEnable() ? 1 : 0);
        file.FieldWriteIntField("FogMode", light->GetFogMode());
        file.FieldWriteDoubleField("FogDensity", light->GetFogDensity());
        file.FieldWriteDoubleField("FogStart", light->GetFogStart());
        file.FieldWriteDoubleField("FogEnd", light->GetFogEnd());
        const FbxRgbaValue fog = light->GetFogColor();
        // The fourth component is always 1.0; the alpha of the fog colour is not used.
        const double color[4] = {fog.red, fog.green, fog.blue, 1.0};
        file.FieldWriteDoublesField("FogColor", color, 4);
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Opens no block of its own: WriteSceneSettings has to open "ShadowPlanes" first and close it
// afterwards.
void FbxFileWriter5::WriteShadowPlanes(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    FbxSceneLightSettings* light = scene.GetLightSettings();
    if (!light) return;
    file.WriteComment("Shadow Planes Section ");
    file.WriteComment("----------------------------------------------------");
    file.FieldWriteIntField("Version", 108);
    const int32_t count = light->GetShadowPlaneCount();
    file.FieldWriteIntField("Count", count);
    for (int32_t i = 0; i < count; ++i) {
        const FbxShadowPlane* plane = light->GetShadowPlane(i);
        if (!plane) continue;
        WriteShadowPlaneFields(*plane);
    }
    file.FieldWriteIntField("UseShadow", light->GetShadowEnable() ? 1 : 0);
    file.FieldWriteDoubleField("ShadowIntensity", light->GetShadowIntensity());
}

// Writes seven values whose order is the format: origin x, y, z, then normal x, y, z, then enabled
// as 0 or 1. An enabled ground plane with its normal along Y is 0 0 0 0 1 0 1.
void FbxFileWriter5::WriteShadowPlaneFields(const FbxShadowPlane& plane)
{
    FbxFieldFile& file = *mContainer;
    file.FieldWriteBegin("Plane");
    for (int a = 0; a < 3; ++a) file.FieldWriteDouble(plane.origin[a]);
    for (int a = 0; a < 3; ++a) file.FieldWriteDouble(plane.normal[a]);
    file.FieldWriteInt(plane.enabled ? 1 : 0);
    file.FieldWriteEnd();
}

// Writes two groups side by side, "RendererSetting" and then "Settings". Either settings object
// may be missing: the default camera becomes an empty string, the viewing mode 0, and the producer
// cameras or the time fields that depend on the missing object are left out.
void FbxFileWriter5::WriteRendererSettings(FbxScene& scene)
{
    FbxFieldFile& file = *mContainer;
    FbxGlobalSettings* settings = scene.GetGlobalSettings();
    FbxSceneCameraSettings* cameras = scene.GetCameraSettings();
    file.FieldWriteBegin("RendererSetting");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("DefaultCamera", settings ? settings->ReadDefaultCameraName().GetChars() : "");
    file.FieldWriteIntField("DefaultViewingMode", cameras ? cameras->GetDefaultViewingMode() : 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    file.FieldWriteBegin("Settings");
    file.FieldWriteBlockBegin();
    if (cameras) {
        // The names are fixed here and do not come from the camera nodes, so renaming a producer
        // node does not change its "Camera" record. The table order is the order in the file.
        const std::pair<FbxCamera*, const char*> producers[] = {
                {cameras->ProducerPerspective(), "Producer Perspective"}, {cameras->ProducerTop(), "Producer Top"},
                {cameras->ProducerFront(), "Producer Front"},             {cameras->ProducerRight(), "Producer Right"},
                {cameras->ProducerLeft(), "Producer Left"},               {cameras->ProducerBack(), "Producer Back"},
                {cameras->ProducerBottom(), "Producer Bottom"}};
        for (const auto& [camera, name] : producers) {
            FbxNode* node = camera ? camera->GetNode() : nullptr;
            // A producer camera under no node has no model to write.
            if (!node) continue;
            file.FieldWriteBegin("Camera");
            file.FieldWriteString(name);
            file.FieldWriteBlockBegin();
            // Producer cameras are written hidden and in wire-frame shading; the caller's node keeps its own
            // visibility and shading.
            WriteModelHeader(*node, true, 1);
            // The property list is skipped in the legacy layout; header, animated lists and camera
            // fields are written in both.
            if (!file.IsLegacyLayout()) WriteNodeProperties(*node);
            WriteAnimatedLists(*node);
            WriteCamera(*camera, true);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
    }
    // The mode is written twice, as its legacy number and as its short name. A mode without a
    // short name gives an empty "FrameRate", and missing settings count as mode 0.
    const int32_t mode = settings ? settings->GetTimeMode() : 0;
    file.FieldWriteIntField("TimeMode", FbxTickTime::LegacyNumberOfMode(mode));
    const char* rate = FbxTickTime::ModeShortName(mode);
    file.FieldWriteStringField("FrameRate", rate ? rate : "");
    if (settings) {
        file.FieldWriteIntField("TimeFormat", settings->ReadTimeProtocol());
        file.FieldWriteIntField("SnapOnFrames", settings->ReadSnapOnFrameMode());
        file.FieldWriteIntField("ReferenceTimeIndex", settings->ReadSelectedTimeMarker());
        // One "TimeMarker" record is written per marker, in index order; without markers the loop
        // writes nothing.
        const int32_t markers = settings->CountTimeMarkers();
        for (int32_t i = 0; i < markers; ++i) {
            const FbxTimeMarker marker = settings->ReadTimeMarker(i);
            file.FieldWriteBegin("TimeMarker");
            file.FieldWriteString(marker.name);
            file.FieldWriteBlockBegin();
            file.FieldWriteTimeField("Time", marker.time);
            file.FieldWriteIntField("Loop", marker.loop ? 1 : 0);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

} // namespace Tessarine::fbx
