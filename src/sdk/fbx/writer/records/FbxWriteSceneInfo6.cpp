// The FBX 6 scene-wide records: scene information with its thumbnail, global settings, the "Version5" settings
// (ambient light, fog, shadow planes, frame rate and time markers, renderer) and the summary pass.
#include <charconv>
#include <cstring>

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

namespace Tessarine::fbx {

namespace {

// WriteSummary stores its finding under this option key.
constexpr const char* kTemplateOption = "Export|AdvOptGrp|Fbx|Template";
// A node whose name, after the last ':', equals this text makes the summary call the file a
// template.
constexpr const char* kTemplateMark = "~fbxexport~";

// Asks the document's root property for the number of connected source objects of the class,
// without building a list of them.
int32_t CountSources(const FbxDocument* document, const FbxClassHandle& classId)
{
    return document->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
}

// The part of the name after its last ':'.
const char* NameTail(const char* name)
{
    // "Model::Arm" gives "Arm", and a name without ':' comes back whole. The result points into
    // the argument, so it is valid only as long as that text lives.
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

} // namespace

// All reasons to refuse are tested before the first field is opened. Callers can therefore ignore
// a false result: nothing has been written and their own block stays balanced.
bool FbxFileWriter6::WriteThumbnailRecord(FbxThumbnail* thumbnail)
{
    if (thumbnail == nullptr || thumbnail->GetSize() == FbxThumbnail::eNotSet || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    file.FieldWriteBegin("Thumbnail");
    file.FieldWriteBlockBegin();
    WriteThumbnailHeaderFields(file, *thumbnail);
    // FBX 6 files hold the image as one int value per byte.
    const std::vector<uint8_t> image = ThumbnailImageBytes(*thumbnail);
    file.FieldWriteBegin("ImageData");
    // The bytes are unsigned, so each value lies between 0 and 255; a byte 0xFF is written as 255,
    // not as -1.
    for (uint8_t byte : image) file.FieldWriteInt(byte);
    file.FieldWriteEnd();
    WriteObjectProperties(thumbnail);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Used for the normal scene information section and again inside the summary. A null info returns
// false with nothing written.
bool FbxFileWriter6::WriteSceneInfoRecord(FbxDocumentInfo* info)
{
    if (info == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    // Opens both the field and its block; the two closing calls at the end of this method belong
    // to it.
    WriteSceneInfoOpening(file);
    if (FbxObject* thumbnail = info->SceneThumbnailObject()) {
        // The info hands out a plain object, so its class is checked before the cast. Anything
        // else is passed over and the record goes on without a thumbnail.
        if (thumbnail->Is(FbxThumbnail::StaticClassId())) WriteThumbnailRecord(static_cast<FbxThumbnail*>(thumbnail));
    }
    WriteSceneInfoMetaData(file, *info);
    WriteObjectProperties(info);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteSceneInfo(FbxDocument* document)
{
    FbxDocumentInfo* info = document != nullptr ? document->GetDocumentInfo() : nullptr;
    // A document without scene information is a success with nothing written; otherwise the
    // record's own result counts.
    return info == nullptr || WriteSceneInfoRecord(info);
}

bool FbxFileWriter6::WriteGlobalSettings(FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    // Settings are fetched through the scene, so a null scene ends here as well, before any field
    // is opened.
    if (settings == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    file.FieldWriteBegin("GlobalSettings");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", kGlobalSettingsVersion);
    WriteObjectProperties(settings);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteVersion5Settings(FbxScene* scene)
{
    // The three results are stored first and combined afterwards. Chaining the calls with && would
    // skip the later sections as soon as one returned false.
    const bool rendering = WriteRenderingSettings(scene);
    const bool time = WriteTimeSettings(scene);
    const bool renderer = WriteRendererSetting(scene);
    return rendering && time && renderer;
}

bool FbxFileWriter6::WriteRenderingSettings(FbxScene* scene)
{
    const FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    const FbxSceneLightSettings* light = scene != nullptr ? scene->GetLightSettings() : nullptr;
    // The light settings are required even for the ambient block, whose color comes from the
    // global settings. Without them none of the three sections is written.
    if (settings == nullptr || light == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();

    const FbxRgbaValue ambient = settings->ReadAmbientColor();
    // The file takes four components; the fourth is always 1.0 here, for the ambient color as for
    // the fog color below.
    const double ambientColor[4] = {ambient.red, ambient.green, ambient.blue, 1.0};
    file.FieldWriteBegin("AmbientRenderSettings");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);
    file.FieldWriteDoublesField("AmbientLightColor", ambientColor, 4);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    const FbxRgbaValue fog = light->GetFogColor();
    const double fogColor[4] = {fog.red, fog.green, fog.blue, 1.0};
    file.FieldWriteBegin("FogOptions");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("FlogEnable", light->GetFogEnable() ? 1 : 0);
    file.FieldWriteIntField("FogMode", light->GetFogMode());
    file.FieldWriteDoubleField("FogDensity", light->GetFogDensity());
    file.FieldWriteDoubleField("FogStart", light->GetFogStart());
    file.FieldWriteDoubleField("FogEnd", light->GetFogEnd());
    file.FieldWriteDoublesField("FogColor", fogColor, 4);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    const int32_t planes = light->GetShadowPlaneCount();
    // With no shadow planes the whole section is left out, including "UseShadow" and
    // "ShadowIntensity".
    if (planes > 0) {
        // GetShadowPlane is called through a non-const pointer; the planes are only read here.
        auto* lights = const_cast<FbxSceneLightSettings*>(light);
        file.FieldWriteBegin("ShadowPlanes");
        file.FieldWriteBlockBegin();
        file.WriteComment("Shadow Planes Section ");
        file.WriteComment(kTakesCommentLine);
        file.FieldWriteIntField("Version", 108);
        file.FieldWriteIntField("Count", planes);
        for (int32_t i = 0; i < planes; ++i) {
            const FbxShadowPlane* plane = lights->GetShadowPlane(i);
            if (plane == nullptr) continue;
            file.FieldWriteBegin("Plane");
            // One "Plane" field holds seven values in a fixed order: origin, normal, then the
            // enabled flag. A ground plane through the origin, enabled with 1, gives 0, 0, 0, 0,
            // 1, 0, 1.
            file.FieldWriteDouble(plane->origin.x);
            file.FieldWriteDouble(plane->origin.y);
            file.FieldWriteDouble(plane->origin.z);
            file.FieldWriteDouble(plane->normal.x);
            file.FieldWriteDouble(plane->normal.y);
            file.FieldWriteDouble(plane->normal.z);
            file.FieldWriteInt(plane->enabled);
            file.FieldWriteEnd();
        }
        file.FieldWriteIntField("UseShadow", light->GetShadowEnable() ? 1 : 0);
        file.FieldWriteDoubleField("ShadowIntensity", light->GetShadowIntensity());
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    return true;
}

// Writes the "Settings" block from the global settings alone, so it does not depend on the light
// or camera settings.
bool FbxFileWriter6::WriteTimeSettings(FbxScene* scene)
{
    FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    if (settings == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    file.FieldWriteBegin("Settings");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("FrameRate", FrameRateText(*settings).GetChars());
    file.FieldWriteIntField("TimeFormat", settings->ReadTimeProtocol());
    file.FieldWriteIntField("SnapOnFrames", settings->ReadSnapOnFrameMode());
    file.FieldWriteIntField("ReferenceTimeIndex", settings->ReadSelectedTimeMarker());
    const int32_t markers = settings->CountTimeMarkers();
    for (int32_t i = 0; i < markers; ++i) {
        const FbxTimeMarker marker = settings->ReadTimeMarker(i);
        file.FieldWriteBegin("TimeMarker");
        // The marker's name is the value of the "TimeMarker" field itself and has to be written
        // before the block with its time and loop flag is opened.
        file.FieldWriteString(marker.name);
        file.FieldWriteBlockBegin();
        file.FieldWriteTimeField("Time", marker.time);
        file.FieldWriteIntField("Loop", marker.loop ? 1 : 0);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    FbxTickTimeSpan timeline;
    settings->ReadTimelineSpan(timeline);
    // The start and stop of the timeline are written as plain 64-bit tick counts, whereas the
    // marker times above go through the time field call.
    file.FieldWriteInt64Field("TimeLineStartTime", timeline.GetStart().Get());
    file.FieldWriteInt64Field("TimeLineStopTime", timeline.GetStop().Get());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteRendererSetting(FbxScene* scene)
{
    const FbxGlobalSettings* settings = scene != nullptr ? scene->GetGlobalSettings() : nullptr;
    // Camera settings are optional, unlike the global settings: without them the section is still
    // written, with viewing mode 0.
    const FbxSceneCameraSettings* cameras = scene != nullptr ? scene->GetCameraSettings() : nullptr;
    if (settings == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    file.FieldWriteBegin("RendererSetting");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("DefaultCamera", settings->ReadDefaultCameraName().GetChars());
    file.FieldWriteIntField("DefaultViewingMode", cameras != nullptr ? cameras->GetDefaultViewingMode() : 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter6::WriteSummary(FbxScene* scene)
{
    if (scene == nullptr || Container() == nullptr) return false;
    FbxFieldFile& file = *Container();
    // The summary is a pass of its own, which only binary files have.
    if (!file.OpenProject()) return false;
    FbxIOSettings* options = OptionsObject();

    // The project is open from here on, and no path returns before CloseProject. An early return
    // added below would leave the pass and its blocks open.
    file.FieldWriteBegin("Summary");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);

    bool isTemplate = false;
    // Stops at the first node that carries the mark, since one is enough. Null nodes are skipped.
    for (int32_t i = 0; i < scene->GetNodeCount() && !isTemplate; ++i) {
        const FbxObject* node = scene->GetNode(i);
        if (node == nullptr) continue;
        const FbxText name = node->GetNameWithTypePrefix();
        isTemplate = std::strcmp(NameTail(name.GetChars()), kTemplateMark) == 0;
    }
    // Replaces any value the caller had set, so that after this call the option agrees with the
    // "Template" field in the file.
    if (options != nullptr) options->SetBoolOption(kTemplateOption, isTemplate);
    file.FieldWriteBoolField("Template", isTemplate);
    const bool passwordEnabled =
            options != nullptr ? options->GetBoolOption("Export|AdvOptGrp|Fbx|Password_Enable", true) : true;
    const FbxText password =
            options != nullptr ? options->GetTextOption("Export|AdvOptGrp|Fbx|Password", "") : FbxText();
    // Only the fact of protection is written here, not the password. The enable option alone is
    // not enough: it defaults to true, and the flag still stays false while the password text is
    // empty.
    file.FieldWriteBoolField("PasswordProtection", passwordEnabled && !password.IsEmpty());

    const FbxNode* root = scene->GetRootNode();
    file.FieldWriteBegin("ContentCount");
    file.FieldWriteBlockBegin();
    file.FieldWriteStringField("Version", "100");
    // Passing true counts the nodes at all levels below the root, and the root itself is not
    // included. A root with one child that has two children of its own gives 3.
    file.FieldWriteIntField("Model", root != nullptr ? root->GetChildCount(true) : 0);
    file.FieldWriteIntField("Device", 0);
    file.FieldWriteIntField("Character", CountSources(scene, FbxCharacter::StaticClassId()));
    file.FieldWriteIntField("Actor", 0);
    file.FieldWriteIntField("Constraint", CountSources(scene, FbxConstraint::StaticClassId()));
    // The FBX 6 frame counts no media.
    file.FieldWriteIntField("Media", 0);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    // The result is ignored on purpose of the flow: a scene without document info simply has no
    // such record in its summary.
    WriteSceneInfoRecord(scene->GetDocumentInfo());

    // Fetched once, before the loop, because the same scene thumbnail is repeated in each take.
    FbxThumbnail* thumbnail = DocumentSceneThumbnail(scene);
    file.FieldWriteBegin("Takes");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 101);
    file.FieldWriteStringField("Current", ActiveTakeName(scene).GetChars());
    for (const FbxTakeEntry& take : CollectTakes(scene)) {
        const char* name = take.name.GetChars();
        // The default take is not listed, whatever its record says.
        if (std::strcmp(name, kDefaultTakeName) == 0) continue;
        // The records the takes section wrote, else the document's own.
        const FbxTakeRecord* record = FindWrittenTakeRecord(name);
        if (record == nullptr) record = scene->FindTakeRecord(name);
        // A take is listed only if one of the two lookups found a record and that record is
        // selected. The written record wins, so its selection flag decides even when the document
        // holds another one of the same name.
        if (record == nullptr || !record->select) continue;
        file.FieldWriteBegin("Take");
        file.FieldWriteString(record->name);
        file.FieldWriteBlockBegin();
        // An empty description leaves the field out instead of writing an empty text.
        if (!record->description.IsEmpty()) file.FieldWriteStringField("Comments", record->description.GetChars());
        file.FieldWriteTimeSpanField("LocalTime", record->localTimeSpan);
        file.FieldWriteTimeSpanField("ReferenceTime", record->referenceTimeSpan);
        // Each listed take carries a full copy of the image, so the summary grows with the number
        // of takes.
        if (thumbnail != nullptr) WriteThumbnailRecord(thumbnail);
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();

    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    // Ends the pass begun by OpenProject, and must come after the "Summary" block and field have
    // been closed.
    file.CloseProject();
    return true;
}

} // namespace Tessarine::fbx
