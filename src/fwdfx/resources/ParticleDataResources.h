#pragma once
// Recorded particle and pressure data as document resources: RealFlow
// simulations (a numbered ".bin" frame sequence turned into per-particle key
// tracks and kept in a ".rfa" cache beside the frames), the engine's own
// particle caches (".pcache", opened for streamed playback) and captured
// pressure-floor data (".fr", handed to the pressure-floor handler).
//
// None of the three is dropped onto a document by extension.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {
class RealflowData;
}
namespace Tessarine::Fwd {
class ParticleCacheStream;
class PressureFloorRecording;
}

namespace Tessarine::FwdFX {

class FwdRealflowResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    // Frames are probed from 000 up to this count.
    static constexpr int32_t kMaxFrames = 1000;

    explicit FwdRealflowResource(FXBase::ResourceImporter* importer);
    ~FwdRealflowResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Lightwave Realflow Animation"; }
    int32_t GetCategory() const override { return 7; }

    // Any frame of a sequence ("name000.bin") leads to the whole sequence
    // from frame 000 and to its cache "name.rfa". The cache is taken when it
    // is at least as new as the chosen frame (always inside an exported
    // project or with search folders); otherwise the tracks are rebuilt from
    // the frames and, outside a project archive, the cache is rewritten.
    bool Load(const std::string& path, bool splineOptimisation);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetCachePath() const { return m_cachePath; }
    const std::vector<std::string>& GetFrameFiles() const { return m_frameFiles; }
    TessarineResource::RealflowData* GetData() const { return m_data.get(); }

private:
    bool ShouldTakeCache(const std::string& path) const;
    bool Rebuild(const std::string& path, const std::string& stem, bool splineOptimisation);

    std::string m_path;
    std::string m_cachePath;
    std::vector<std::string> m_frameFiles;
    std::unique_ptr<TessarineResource::RealflowData> m_data;
};

class FwdParticleCacheResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit FwdParticleCacheResource(FXBase::ResourceImporter* importer);
    ~FwdParticleCacheResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Particle Cache"; }
    int32_t GetCategory() const override { return 7; }

    // Opens the cache; an offline cache is looked for on the disk only, at
    // its path and then beside the document's file under the same name.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    Fwd::ParticleCacheStream* GetStream() const { return m_stream.get(); }

private:
    std::string m_path;
    std::unique_ptr<Fwd::ParticleCacheStream> m_stream;
};

class FwdPressureFloorDataResource : public FXBase::Resource {
public:
    static const char* const kTypeId;

    explicit FwdPressureFloorDataResource(FXBase::ResourceImporter* importer);
    // Takes the recording back from the handler before its arrays go.
    ~FwdPressureFloorDataResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Pressure Floor Data"; }
    int32_t GetCategory() const override { return 0; }

    // Reads the file (from the disk only when offline) and hands the frames
    // to the pressure-floor handler when one exists. False when the file does
    // not open or is refused.
    bool Load(const std::string& path, bool offline);

    const std::string& GetPath() const { return m_path; }
    const Fwd::PressureFloorRecording& GetRecording() const { return *m_recording; }

private:
    std::string m_path;
    std::unique_ptr<Fwd::PressureFloorRecording> m_recording;
};

// The "Realflow Data" importer: "Filename", "Spline Optimisation Enabled".
class LoadRealflowData : public FileResourceImporter {
public:
    LoadRealflowData();

    // The file dialog, then the option: without an options dialog on this
    // platform the program-wide default is kept and written to the property.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    // The loaded resource's cache path; the frames are not listed.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;

    // The option the last RealFlow import chose (initially 1).
    static int32_t GetDefaultOption() { return m_defaultOption; }

protected:
    void ReadOptions() override;
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;

private:
    static int32_t m_defaultOption;
    int32_t m_option = 1;
    bool m_splineOptimisation = false;
};

// The "Particle Cache" importer: "Filename", "Resource Offline" (default 1).
class LoadParticleCache : public FileResourceImporter {
public:
    LoadParticleCache();

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

// The "Pressure Floor Data" importer: "Filename", "Resource Offline"
// (default 1).
class LoadPressureFloorData : public FileResourceImporter {
public:
    static constexpr const char* kClassId = "6CF64E5E-C379-442B-B6F7-A4E869011812";

    LoadPressureFloorData();

    // Starts in the folder the document remembers for the importer.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    // Nothing while offline; else the loaded resource's path.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override;

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;
};

} // namespace Tessarine::FwdFX
