#pragma once
// The importer of sound resources: a streamed sound (with its spectrum
// analysis, cached in a ".fft" file beside the sound, and its beat markers)
// or a tracker module, chosen by the file's extension.

#include "fxbase/application/ResourceImporter.h"

namespace Tessarine::FXBase {

class SoundResource;

class LoadSound : public ResourceImporter {
public:
    static const char* const kClassId;

    // Properties (unnamed group): "Filename", "Resource Offline", "Markers".
    LoadSound();
    ~LoadSound() override = default;

    bool ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* reserved) override;
    // True whenever the resource exists, also when the file failed to load
    // (a warning is the only sign).
    bool CreateResource(Resource** resource) override;
    // Nothing for an offline resource; else the file and the cache file.
    void GetFiles(std::vector<std::string>& files) override;
    // ".ogg", ".mp3" and ".wav".
    bool AcceptsExtension(const std::string& extension) override;

    const std::string& GetAnalysisCachePath() const { return m_analysisCachePath; }
    SoundResource* GetLastResource() const { return m_lastResource; }

private:
    bool IsOfflineResource() const;
    void PrepareAnalysis(class SoundStream* stream, const std::string& fileName);

    std::string m_analysisCachePath;
    SoundResource* m_lastResource = nullptr;
};

} // namespace Tessarine::FXBase
