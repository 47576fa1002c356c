// Scene-wide settings of FBX 5 and FBX 6 files (ambient light, fog, shadow planes, time, default camera, the
// producer cameras of the oldest files) and the light gobos of FBX 5 files. FBX 7 files keep all of this in the
// global settings' property block instead.
#include "sdk/fbx/readers/FbxReaderModels.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"

#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr int64_t kOneSecondTicks = 46186158000;

FbxRgbaValue ReadColor4(FbxFieldFile& file)
{
    double values[4];
    file.FieldReadDouble4(values);
    return FbxRgbaValue{values[0], values[1], values[2], values[3]};
}

struct FbxGoboRecord {
    FbxText name;
    FbxText path;
    bool drawFlags[3] = {false, false, false};
};

} // namespace

// ---- Light settings ----

void ReadAmbientSettings(FbxReaderContext6& reader, FbxScene* scene)
{
    FbxFieldFile& file = *reader.container;
    if (scene == nullptr || !file.FieldReadBegin("AmbientRenderSettings")) return;
    FbxRgbaValue color{0.0, 0.0, 0.0, 0.0};
    if (file.FieldReadBlockBegin()) {
        if (file.FieldReadBegin("AmbientLightColor")) {
            color = ReadColor4(file);
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    scene->GetLightSettings()->SetAmbientColor(color);
    if (FbxGlobalSettings* settings = scene->GetGlobalSettings()) settings->WriteAmbientColor(color);
}

void ReadFogOptions(FbxReaderContext6& reader, FbxScene* scene)
{
    FbxFieldFile& file = *reader.container;
    if (scene == nullptr || !file.FieldReadBegin("FogOptions")) return;
    if (file.FieldReadBlockBegin()) {
        FbxSceneLightSettings& light = *scene->GetLightSettings();
        light.SetFogEnable(file.FieldReadBoolField("FlogEnable", false));
        light.SetFogMode(file.FieldReadIntField("FogMode", 0));
        light.SetFogDensity(file.FieldReadDoubleField("FogDensity", 0.0));
        light.SetFogStart(file.FieldReadDoubleField("FogStart", 0.0));
        light.SetFogEnd(file.FieldReadDoubleField("FogEnd", 0.0));
        FbxRgbaValue color{0.0, 0.0, 0.0, 0.0};
        if (file.FieldReadBegin("FogColor")) {
            color = ReadColor4(file);
            file.FieldReadEnd();
        }
        light.SetFogColor(color);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void ReadShadowPlanes(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    FbxFieldFile& file = *reader.container;
    FbxSceneLightSettings& light = *scene->GetLightSettings();
    light.RemoveAllShadowPlanes();
    if (!file.FieldReadBegin("ShadowPlanes")) return;
    if (file.FieldReadBlockBegin()) {
        const int32_t count = file.FieldReadIntField("Count", 0);
        if (count > 0) {
            // The count only bounds the planes: the list ends with the "Plane" fields present.
            for (int32_t i = 0; i < count; ++i) {
                if (!file.FieldReadBegin("Plane")) break;
                FbxShadowPlane plane;
                double origin[3];
                double normal[3];
                file.FieldReadDouble3(origin);
                file.FieldReadDouble3(normal);
                plane.origin = FbxVec4d(origin[0], origin[1], origin[2], 0.0);
                plane.normal = FbxVec4d(normal[0], normal[1], normal[2], 0.0);
                plane.enabled = file.FieldReadBool() ? 1 : 0;
                file.FieldReadEnd();
                light.AddShadowPlane(plane);
            }
            light.SetShadowEnable(file.FieldReadBoolField("UseShadow", false));
            light.SetShadowIntensity(file.FieldReadDoubleField("ShadowIntensity", 0.0));
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void ReadLightSettings(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    scene->GetLightSettings()->Reset();
    ReadAmbientSettings(reader, scene);
    ReadFogOptions(reader, scene);
    ReadShadowPlanes(reader, scene);
}

// ---- Time and renderer settings ----

namespace {

// Steps of "Settings" shared by the current and the legacy layout; the block is entered.
void ReadTimeSettingsBlock(FbxFieldFile& file, FbxGlobalSettings& settings, bool withTimeline)
{
    const FbxText frameRate = file.FieldReadTextField("FrameRate", "0.0");
    int32_t mode = 0;
    if (std::strcmp(frameRate.GetChars(), "0.0") == 0) {
        mode = FbxTickTime::ModeFromLegacyNumber(file.FieldReadIntField("TimeMode", settings.GetTimeMode()));
    } else {
        mode = FbxTickTime::ModeFromName(frameRate.GetChars());
    }
    settings.WriteTimeMode(mode);
    settings.WriteTimeProtocol(file.FieldReadIntField("TimeFormat", settings.ReadTimeProtocol()));
    settings.WriteSnapOnFrameMode(file.FieldReadIntField("SnapOnFrames", settings.ReadSnapOnFrameMode()));

    if (withTimeline) {
        FbxTickTimeSpan span;
        span.Set(FbxTickTime(file.FieldReadInt64Field("TimeLineStartTime", 0)),
                 FbxTickTime(file.FieldReadInt64Field("TimeLineStopTime", kOneSecondTicks)));
        settings.WriteTimelineSpan(span);
    }

    const int markers = file.FieldInstanceCount("TimeMarker");
    settings.ClearTimeMarkers();
    // The current marker is chosen again after each marker added; an index past the markers added so far is
    // refused until enough of them exist.
    const bool hasReference = file.FieldInstanceCount("ReferenceTimeIndex") > 0;
    const int32_t reference = file.FieldReadIntField("ReferenceTimeIndex", 0);
    for (int i = 0; i < markers; ++i) {
        FbxTimeMarker marker;
        if (file.FieldReadBegin("TimeMarker")) {
            marker.name = FbxObject::StripNamePrefix(file.FieldReadText());
            if (file.FieldReadBlockBegin()) {
                file.FieldReadTimeField(marker.time, "Time");
                marker.loop = file.FieldReadIntField("Loop", marker.loop ? 1 : 0) != 0;
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        settings.AppendTimeMarker(marker);
        if (hasReference && settings.CountTimeMarkers() > 0 && reference >= -1
            && reference < settings.CountTimeMarkers()) {
            settings.SelectTimeMarker(reference);
        }
    }
}

// "RendererSetting" of the current block; the global settings' "DefaultCamera" is written when asked.
void ReadRendererBlock(FbxReaderContext6& reader, FbxScene* scene, bool writeGlobalSettings)
{
    FbxFieldFile& file = *reader.container;
    if (!file.FieldReadBegin("RendererSetting")) return;
    if (file.FieldReadBlockBegin()) {
        FbxSceneCameraSettings& cameras = *scene->GetCameraSettings();
        FbxGlobalSettings* settings = scene->GetGlobalSettings();
        const FbxText fallback = writeGlobalSettings && settings ? settings->ReadDefaultCameraName()
                                                                 : FbxText(cameras.GetDefaultCamera());
        const FbxText stored = file.FieldReadTextField("DefaultCamera", fallback.GetChars());
        const FbxText name = MapProducerCameraName(FbxObject::StripNamePrefix(stored.GetChars()), reader.version);
        if (writeGlobalSettings && settings) settings->WriteDefaultCameraName(name.GetChars());
        cameras.SetDefaultCamera(name.GetChars(), nullptr);
        cameras.SetDefaultViewingMode(file.FieldReadIntField("DefaultViewingMode", cameras.GetDefaultViewingMode()));
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

} // namespace

void ReadTimeSettings(FbxReaderContext6& reader, FbxScene* scene)
{
    FbxFieldFile& file = *reader.container;
    if (scene == nullptr || scene->GetGlobalSettings() == nullptr || !file.FieldReadBegin("Settings")) return;
    if (file.FieldReadBlockBegin()) {
        ReadTimeSettingsBlock(file, *scene->GetGlobalSettings(), reader.version >= 6);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void ReadRendererSettings(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene != nullptr) ReadRendererBlock(reader, scene, true);
}

namespace {

// The producer cameras in the order of the legacy "Settings" block.
const char* const kProducerCameraNames[] = {"Producer Perspective", "Producer Top",  "Producer Bottom",
                                            "Producer Front",       "Producer Back", "Producer Right",
                                            "Producer Left"};
constexpr int kProducerCameraCount = 7;

} // namespace

bool IsProducerCameraName(const char* name)
{
    for (const char* producer : kProducerCameraNames) {
        if (name != nullptr && std::strcmp(name, producer) == 0) return true;
    }
    return false;
}

FbxText MapProducerCameraName(const char* name, int version)
{
    if (name == nullptr) return FbxText("");
    if (std::strncmp(name, "Model::", 7) == 0) {
        const char* bare = name + 7;
        // FBX 5 files name no bottom producer camera.
        const bool bottom = std::strcmp(bare, "Producer Bottom") == 0;
        if ((IsProducerCameraName(bare) && (version >= 6 || !bottom)) || std::strcmp(bare, "Camera Switcher") == 0) {
            return FbxText(bare);
        }
    }
    return FbxText(name);
}

void ReadLegacySettings5(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    FbxFieldFile& file = *reader.container;
    FbxSceneCameraSettings& cameras = *scene->GetCameraSettings();
    cameras.ResetProducerCameras();
    ReadRendererBlock(reader, scene, false);
    if (!file.FieldReadBegin("Settings")) return;
    if (file.FieldReadBlockBegin()) {
        FbxCamera* const producers[] = {cameras.ProducerPerspective(), cameras.ProducerTop(),  cameras.ProducerBottom(),
                                        cameras.ProducerFront(),       cameras.ProducerBack(), cameras.ProducerRight(),
                                        cameras.ProducerLeft()};
        const int count = file.FieldInstanceCount("Camera");
        for (int i = 0; i < count; ++i) {
            if (!file.FieldReadBegin("Camera")) break;
            const FbxText name =
                    MapProducerCameraName(FbxObject::StripNamePrefix(file.FieldReadText()), reader.version);
            int match = -1;
            for (int k = 0; k < kProducerCameraCount; ++k) {
                if (std::strcmp(name.GetChars(), kProducerCameraNames[k]) == 0) {
                    match = k;
                    break;
                }
            }
            if (match >= 0 && producers[match] != nullptr && file.FieldReadBlockBegin()) {
                ReadProducerCamera5(reader, *producers[match]);
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
        if (FbxGlobalSettings* settings = scene->GetGlobalSettings()) ReadTimeSettingsBlock(file, *settings, false);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// ---- Gobos ----

void ReadGobos5(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    FbxFieldFile& file = *reader.container;
    std::vector<FbxGoboRecord> gobos;
    while (file.FieldReadBegin("Gobo")) {
        if (file.FieldReadBlockBegin()) {
            FbxGoboRecord gobo;
            gobo.name = FbxObject::StripNamePrefix(file.FieldReadTextField("GoboName", ""));
            gobo.path = file.FieldReadTextField("GoboPath", "");
            if (file.FieldReadBegin("DrawComponent")) {
                for (bool& flag : gobo.drawFlags) flag = file.FieldReadBool();
                file.FieldReadEnd();
            }
            gobos.push_back(gobo);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    while (file.FieldReadBegin("LightGobo")) {
        const FbxText lightName = FbxObject::StripNamePrefix(file.FieldReadText());
        const FbxText goboName = FbxObject::StripNamePrefix(file.FieldReadText());
        file.FieldReadEnd();
        FbxNode* root = scene->GetRootNode();
        FbxNode* node = root ? root->FindChildByName(lightName.GetChars(), true) : nullptr;
        FbxLight* light = node ? node->GetLight() : nullptr;
        if (light == nullptr) continue;
        // A light naming no gobo record is left alone.
        for (const FbxGoboRecord& gobo : gobos) {
            if (std::strcmp(gobo.name.GetChars(), goboName.GetChars()) != 0) continue;
            light->FileName.Set(gobo.path);
            light->DrawGroundProjection.Set(gobo.drawFlags[0]);
            light->DrawVolumetricLight.Set(gobo.drawFlags[1]);
            light->DrawFrontFacingVolumetricLight.Set(gobo.drawFlags[2]);
            break;
        }
    }
}

} // namespace Tessarine::fbx
