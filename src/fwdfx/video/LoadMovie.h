#pragma once
// The importers of video resources. LoadMovie is the one users pick (AVI,
// QuickTime, DXV and QDV files and image sequences); LoadQuicktime (".mov",
// ".mp4") and LoadDXVFile (".dxv") are kept for documents that name them.
// Unlike other importers, a file that does not load is only a warning: the
// empty resource is still handed out and answers IsLoaded false.
//
// Properties (unnamed group): "Filename", "Resource Offline" (default 1: the
// file is read from the disk, and looked for beside the document when it has
// moved) and, for LoadMovie only, "Alpha" (default 1: AVI files keep their
// alpha channel).

#include "fxbase/application/ResourceImporter.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

class VideoResource;

// What the video importer's open dialog asks (its third argument) when the
// first image of a sequence is chosen: the host shows the frame rate, may
// change it, and answers 1 for OK.
class MovieFrameRateCallback {
public:
    virtual ~MovieFrameRateCallback() = default;
    virtual int32_t OnFrameRate(FXBase::ResourceImporter* importer, float* frameRate, int32_t reserved) = 0;
};

class MovieImporter : public FXBase::ResourceImporter {
public:
    // Always true with a resource: see the file comment.
    bool CreateResource(FXBase::Resource** resource) override;
    // Nothing for an offline resource, else "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    bool AcceptsExtension(const std::string& extension) override;
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;

    bool IsResourceOffline() const;
    // The resource of the last CreateResource; no reference held.
    VideoResource* GetCurrentResource() const { return m_currentResource; }

protected:
    struct Kind {
        std::vector<std::string> m_extensions;
        std::string m_dialogFilter; // pairs, each part ended by '\0'
        std::string m_dialogTitle;
        bool m_hasAlpha;
    };
    explicit MovieImporter(Kind kind);
    // The frame rate an image sequence is given, or null.
    virtual const float* GetSequenceFrameRate() const { return nullptr; }

    Kind m_kind;
    VideoResource* m_currentResource = nullptr;
};

class LoadMovie : public MovieImporter {
public:
    static const char* const kClassId;
    LoadMovie();
    // After the file is chosen: an AVI file asks whether to keep its alpha
    // channel ("Alpha"); the first image of a sequence asks the options
    // callback (a MovieFrameRateCallback) for the frame rate, and answers
    // whether it returned 1.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* optionsCallback) override;
    // Image sequences list every image of the loaded sequence; other files
    // as the base.
    void GetFiles(std::vector<std::string>& files) override;
    // Drive and folder of "Filename", also for an offline resource.
    std::string GetFolder() override;

    // Frames per second of image sequences; not saved with the document.
    float m_frameRate = 30.0f;

protected:
    const float* GetSequenceFrameRate() const override { return &m_frameRate; }
};

class LoadQuicktime : public MovieImporter {
public:
    static const char* const kClassId;
    LoadQuicktime();
};

class LoadDXVFile : public MovieImporter {
public:
    static const char* const kClassId;
    LoadDXVFile();
};

} // namespace Tessarine::FwdFX
