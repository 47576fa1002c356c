/*
 * Turns the "Filename" property into a sound resource: tracker files become a SoundMod, other
 * names a SoundStream with an analysis buffer. The analysis is read from a ".fft" cache or
 * computed and then cached, and receives the numbers of the "Markers" property before the stream
 * gets it. The global project archive decides where a new cache goes; CreateResource clears that
 * global for an offline resource while it runs.
 */
#include "fxbase/application/LoadSound.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/SoundMod.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/SoundStream.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Tessarine::FXBase {

const char* const LoadSound::kClassId = "423E2EAE-BCC0-463a-8D5B-E7D2C2399C7C";

namespace {

const char* const kSource = "Resource\\LoadSound";
const uint32_t kModuleFlags = 0x32204;

// Puts the current project archive back when the call ends.
class ArchiveScope {
public:
    // Only reads the global. A caller changes it after making the scope, since the value found
    // here is the one put back.
    ArchiveScope() : m_saved(Core::g_currentZipFile) {}
    ~ArchiveScope() { Core::g_currentZipFile = m_saved; }
    ArchiveScope(const ArchiveScope&) = delete;
    ArchiveScope& operator=(const ArchiveScope&) = delete;

private:
    Core::ZipUtils::ZipFile* m_saved;
};

bool IsTrackerExtension(const std::string& extension)
{
    const std::string e = Core::ToLower(extension);
    return e == ".xm" || e == ".it" || e == ".mod" || e == ".s3m";
}

// As atoi reads it (leading blanks, a sign, digits), held to 32 bits.
int32_t ParseMarker(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

LoadSound::LoadSound()
{
    AddImporterProperty(*this, "", "Filename", "", IMPORTER_STRING);
    AddImporterProperty(*this, "", "Resource Offline", "0", IMPORTER_INTEGER);
    AddImporterProperty(*this, "", "Markers", "", IMPORTER_STRING);
}

bool LoadSound::ShowOpenDialog(void* ownerWindow, Resource* currentResource, void* /*reserved*/)
{
    static const char kFilter[] = "Sound Files (*.mp3;*.ogg;*.wav;*.xm;*.it;*.mod;*.s3m)\0"
                                  "*.mp3;*.ogg;*.wav;*.xm;*.it;*.mod;*.s3m\0"
                                  "All Files (*,*)\0*.*\0";
    return ShowFileOpenDialog(ownerWindow, currentResource, std::string(kFilter, sizeof(kFilter) - 1), "Load Sound",
                              false);
}

bool LoadSound::IsOfflineResource() const
{
    const Property* offline = FindProperty("", "Resource Offline");
    // Only a number above zero counts: "1" and "2" mean offline, while "0", "-1", "yes" and a
    // missing property do not.
    return offline && std::atoi(offline->GetValueText().c_str()) > 0;
}

bool LoadSound::CreateResource(Resource** resource)
{
    if (!resource) return false;
    if (!Document::GetCurrentDocument()) TESS_LOG(2, kSource, "doc != 0") << "invalid doc";
    // Must come before the archive is cleared; the destructor then restores it on each return
    // below, including the early ones.
    ArchiveScope archive;
    if (IsOfflineResource()) Core::g_currentZipFile = nullptr;

    SoundResource* sound = new SoundResource(this);
    *resource = sound;
    m_lastResource = sound;

    const std::string fileName = GetFilenameProperty();
    // With no name the resource is made without a sound, and that counts as success.
    if (fileName.empty()) return true;

    if (IsTrackerExtension(Core::GetExtension(fileName))) {
        SoundMod* module = new SoundMod();
        // A failed load is logged, but the resource still gets the module and the call returns
        // true.
        if (!module->Load(fileName, kModuleFlags))
            TESS_LOG(1, kSource, "false") << "unable to load sound file: " << fileName;
        sound->SetSound(module);
        return true;
    }

    SoundStream* stream = new SoundStream();
    if (!stream->Load(fileName, true)) TESS_LOG(1, kSource, "false") << "unable to load sound file: " << fileName;
    sound->SetSound(stream);
    PrepareAnalysis(stream, fileName);
    return true;
}

void LoadSound::PrepareAnalysis(SoundStream* stream, const std::string& fileName)
{
    std::string drive, folder, name, extension;
    Core::SplitPath(fileName, drive, folder, name, extension);
    const std::string cachePath = drive + folder + name + ".fft";

    // The cache is tried first, and Analyse runs only if it cannot be loaded. If both fail, the
    // buffer still receives the markers and goes to the stream.
    Core::AudioAnalysisBuffer* analysis = new Core::AudioAnalysisBuffer();
    // A cache is written only for an analysis that was made: a sound that
    // failed to load must not leave an empty cache that later loads trust.
    if (!analysis->LoadCache(cachePath) && stream->Analyse(analysis, nullptr)) {
        // No archive, which includes the offline case, puts the cache beside the sound: a.ogg gets
        // a.fft.
        if (!Core::g_currentZipFile) {
            analysis->SaveCache(cachePath);
        } else {
            // From the project archive: into the document's folder, and only
            // inside it. Without a document there is no folder.
            const std::string documentFolder = GetDocumentFolder(Document::GetCurrentDocument());
            // The drive is dropped because the sound's folder is appended to the document's. A
            // folder with ".." could still lead out, hence the check below.
            const std::string target = documentFolder + folder + name + ".fft";
            if (documentFolder.empty()) {
                // nowhere to keep it
            } else if (!IsInsideFolder(target, documentFolder)) {
                TESS_LOG(1, kSource, "false") << "analysis cache outside the document folder refused: " << target;
            } else {
                analysis->SaveCache(target);
            }
        }
    }

    if (const Property* markers = FindProperty("", "Markers")) {
        std::string text;
        markers->ToString(text);
        size_t start = 0;
        // The bound includes the end of the text, so a trailing comma gives one last empty piece.
        // "10, ,abc," adds 10 and 0: blank pieces are skipped and "abc" reads as 0.
        while (start <= text.size()) {
            size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            const std::string piece = text.substr(start, end - start);
            if (piece.find_first_not_of(" \t") != std::string::npos) analysis->AddMarker(ParseMarker(piece));
            start = end + 1;
        }
    }
    analysis->FinishMarkers();
    stream->SetAnalysis(analysis);
    m_analysisCachePath = cachePath;
}

void LoadSound::GetFiles(std::vector<std::string>& files)
{
    // An offline resource reports no files, neither the sound nor its cache.
    if (IsOfflineResource()) return;
    const std::string fileName = GetFilenameProperty();
    if (!fileName.empty()) files.push_back(fileName);
    if (!m_analysisCachePath.empty()) files.push_back(m_analysisCachePath);
}

bool LoadSound::AcceptsExtension(const std::string& extension)
{
    const std::string e = Core::ToLower(extension);
    return e == ".ogg" || e == ".mp3" || e == ".wav";
}

} // namespace Tessarine::FXBase
