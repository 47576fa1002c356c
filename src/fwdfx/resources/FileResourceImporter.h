#pragma once
// The shared base of the engine's importers that read one asset file. The
// importer's properties are its saved settings: "Filename" first (unnamed
// group), then the options each importer adds in a fixed order, then, for
// the kinds that can stay outside an exported project, "Resource Offline".
// Options are read by name when the resource is made, so a document that
// lacks one keeps its default.
//
// CreateResource runs the same steps for every kind: the options are read
// (ReadOptions), the resource is made (NewResource) and handed out at once;
// an empty "Filename" leaves it empty and answers true; otherwise the file
// is loaded (LoadResource). A failed load logs the importer's failure text
// followed by the path, releases the resource and answers false.
//
// A derived importer supplies NewResource and LoadResource, its extensions,
// failure text and dialog, and registers its options in its constructor
// with AddOption. Files are opened with OpenResourceFile, which reads an
// offline resource from the disk only (never from the project archive or
// the search folders), per open, without touching any process-wide switch.

#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceImporter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Tessarine::Core {
class BaseFileStream;
}

namespace Tessarine::FwdFX {

class FileResourceImporter : public FXBase::ResourceImporter {
public:
    struct Kind {
        // Extensions with their dot, compared without regard to case.
        std::vector<std::string> m_extensions;
        // Logged before the path when a file does not load.
        std::string m_failureText;
        // The open dialog's filter (description and pattern pairs, each
        // ended by '\0'; "All Files (*.*)" is appended) and title.
        std::string m_dialogFilter;
        std::string m_dialogTitle;
        // Adds the integer property "Resource Offline" (default 0) after
        // the options.
        bool m_hasOfflineProperty = false;
    };

    explicit FileResourceImporter(Kind kind);
    ~FileResourceImporter() override = default;

    // The open dialog of the caller-supplied provider (FXBase::FileDialog);
    // sets "Filename" and remembers the folder. Importers with options
    // override it to ask for them after.
    bool ShowOpenDialog(void* ownerWindow, FXBase::Resource* currentResource, void* reserved) override;
    bool CreateResource(FXBase::Resource** resource) override;
    // "Filename" when not empty.
    void GetFiles(std::vector<std::string>& files) override;
    // The files above, or none for an offline resource.
    void GetExportFiles(std::vector<std::string>& files) override;
    bool AcceptsExtension(const std::string& extension) override;

    const Kind& GetKind() const { return m_kind; }
    // The resource of the last successful CreateResource; no reference.
    FXBase::Resource* GetCurrentResource() const { return m_currentResource; }
    // "Resource Offline" above 0.
    bool IsResourceOffline() const;

    // Opens the file for reading through the engine's file stream (search
    // folders, project archive, disk, fallback folder), or from the disk
    // alone for an offline resource. Logs nothing.
    bool OpenResourceFile(Core::BaseFileStream& stream, const std::string& path) const;

    // Option values by name (unnamed group first, then any group); the
    // fallback when the importer has no such property or it does not read.
    int32_t GetIntOption(const std::string& name, int32_t fallback) const;
    float GetFloatOption(const std::string& name, float fallback) const;
    std::string GetStringOption(const std::string& name, const std::string& fallback) const;

protected:
    // Registers one option in the unnamed group (constructor only, after
    // the base has added "Filename").
    void AddOption(const std::string& name, const std::string& defaultText, FXBase::ImporterPropertyKind kind);
    // Adds "Resource Offline" when the kind asks for it; derived
    // constructors call it after their options.
    void FinishProperties();
    // For importers that make their resource in steps of their own.
    void SetCurrentResource(FXBase::Resource* resource) { m_currentResource = resource; }
    // Why LoadResource failed (the reader's reason); the failure's log record
    // carries it after the path.
    void SetLoadFailure(std::string reason) { m_loadFailure = std::move(reason); }

    // Reads the options into the importer's fields (nothing by default).
    virtual void ReadOptions() {}
    // A new empty resource of the importer's class holding this importer
    // (one reference for the caller), or null.
    virtual FXBase::Resource* NewResource() = 0;
    // Loads the file into the resource; false when it does not load (the
    // base logs the failure text and the path).
    virtual bool LoadResource(FXBase::Resource* resource, const std::string& path) = 0;
    // The one record of a failed load: the kind's failure text, the path
    // and the reason (GetLoadFailure); an importer that names the file's
    // format writes its own.
    virtual void LogLoadFailure(const std::string& path) const;
    const std::string& GetLoadFailure() const { return m_loadFailure; }

private:
    Kind m_kind;
    FXBase::Resource* m_currentResource = nullptr;
    std::string m_loadFailure;
};

// A list of extensions as the Kind record wants it.
std::vector<std::string> Extensions(std::initializer_list<const char*> extensions);

} // namespace Tessarine::FwdFX
