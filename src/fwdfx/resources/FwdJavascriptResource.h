#pragma once
// JavaScript files as resources: LoadJavascript (".js") keeps the whole
// script as text for the JavaScript node, which runs it in a context of its
// own. The resources own the script handler: the first one that loads its
// file creates it, every later one holds a reference, the last one gone
// deletes it.

#include "fwdfx/resources/FileResourceImporter.h"
#include "fxbase/application/Resource.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::V8 {
class V8BaseScript;
class V8Context;
} // namespace Tessarine::V8

namespace Tessarine::FwdFX {

class FwdJavascriptResource : public FXBase::Resource {
public:
    static const char* const kTypeId;
    static const char* const kJavascriptNodeClassId;

    explicit FwdJavascriptResource(FXBase::ResourceImporter* importer) : Resource(importer) {}
    // How long one run of any document script may last, in seconds (0: no
    // limit); the script engine's default until set.
    static void SetScriptTimeLimit(double seconds);
    ~FwdJavascriptResource() override;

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

    // A new context (the caller owns it), null while no script handler exists.
    V8::V8Context* CreateContext();
    // The whole text compiled in the context (the caller owns the script);
    // null without a handler, a context or a text, when the text holds a
    // NUL byte (an error record names the script and the byte) or when it
    // does not compile (the script log says why).
    V8::V8BaseScript* CreateScript(V8::V8Context* context);

private:
    std::string m_path;
    std::unique_ptr<char[]> m_scriptText;
    uint32_t m_textSize = 0;
    bool m_holdsHandler = false;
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
