#pragma once
// JavaScript files as resources: LoadJavascript (".js") keeps the whole
// script as text for the JavaScript node. This build has no script engine:
// a loaded script is kept (and saved with its document) but not run;
// CreateContext and CompileScript answer null and say so in the log.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

class FwdJavascriptResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kJavascriptNodeClassId;

    explicit FwdJavascriptResource(FXBase::ResourceImporter* importer) : Resource(importer) {}

    std::string GetTypeId() const override { return kTypeId; }
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Javascript"; }
    std::string GetNodeClassId() const override { return kJavascriptNodeClassId; }
    // Sets a node's "Javascript File" (group "Attributes") to this
    // resource's id; not on instance nodes.
    void ConfigureNode(FXBase::Node* node) override;
    int32_t GetCategory() const override { return 8; }

    // Reads the whole file; false when it does not open or read.
    bool Load(const std::string& path);
    const std::string& GetPath() const { return m_path; }
    // The script followed by one NUL; null until a load succeeds.
    const char* GetScriptText() const { return m_scriptText.get(); }
    // The bytes read plus the NUL; 0 until a load succeeds.
    uint32_t GetTextSize() const { return m_textSize; }

    // Without a script engine: null, with a log record.
    void* CreateContext();
    void* CompileScript(void* context);

private:
    std::string m_path;
    std::unique_ptr<char[]> m_scriptText;
    uint32_t m_textSize = 0;
};

// The "Javascript" importer.
class LoadJavascript : public FileResourceImporter {
public:
    LoadJavascript();

    // The path of the resource last loaded, when one was: a file that
    // failed to load is neither listed nor exported. The path is kept
    // here, so the answer holds after that resource is gone.
    void GetFiles(std::vector<std::string>& files) override;
    void GetExportFiles(std::vector<std::string>& files) override { GetFiles(files); }

protected:
    FXBase::Resource* NewResource() override;
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override;

private:
    std::string m_loadedPath;
};

} // namespace Tessarine::FwdFX
