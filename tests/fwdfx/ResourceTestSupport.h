#pragma once
// Resource tests: a document with the engine plug-in registered, loaded
// from text or from a file in tests/data, and saved back to text.

#include "core/system/FileStream.h"
#include "core/system/Stream.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/property/Property.h"
#include "support/TestPaths.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TessTest {

inline std::string ResourceDataPath(const std::string& name) { return TessTest::TestDataDir() + "/fwdfx/" + name; }

class EngineDocument {
public:
    EngineDocument()
    {
        m_document = std::make_unique<Tessarine::FXBase::Document>();
        m_document->Initialise();
        auto* factory = new Tessarine::FXBase::Factory();
        Tessarine::FwdFX::RegisterPlugin(factory);
        m_document->GetFactoryManager()->AddFactory(factory);
        Tessarine::FXBase::Document::SetCurrentDocument(m_document.get());
    }
    ~EngineDocument()
    {
        m_document.reset();
        Tessarine::FXBase::Document::SetCurrentDocument(nullptr);
    }
    EngineDocument(const EngineDocument&) = delete;
    EngineDocument& operator=(const EngineDocument&) = delete;

    Tessarine::FXBase::Document& Get() { return *m_document; }
    Tessarine::FXBase::ResourceManager& Resources() { return *m_document->GetResourceManager(); }
    Tessarine::FXBase::Resource* Find(int32_t reference) { return Resources().GetResourceById(reference); }

    bool Parse(const std::string& text)
    {
        Tessarine::FXBase::LoadContext context(nullptr);
        return Tessarine::FXBase::ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0);
    }
    // The saved text, without the NUL that ends a saved document.
    std::string Save()
    {
        auto* stream = new Tessarine::Core::MemStream();
        Tessarine::FXBase::SaveContext context(stream);
        if (!m_document->Save(&context)) return std::string();
        std::string text(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }

private:
    std::unique_ptr<Tessarine::FXBase::Document> m_document;
};

// A disk path as the engine writes it: a drive, '\\' separators.
inline std::string EnginePath(const std::string& disk)
{
    std::string path = "C:" + disk;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// A render device and an engine document; files named relative to
// tests/data/fwdfx are found through a search folder.
class ResourceGpuFixture : public RenderDeviceFixture {
protected:
    void SetUp() override
    {
        RenderDeviceFixture::SetUp();
        m_document = std::make_unique<EngineDocument>();
        Tessarine::Core::PushSearchFolder(EnginePath(ResourceDataPath("")));
    }
    void TearDown() override
    {
        Tessarine::Core::PopSearchFolder();
        m_document.reset();
        RenderDeviceFixture::TearDown();
    }
    std::unique_ptr<EngineDocument> m_document;
};

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A document holding one resource element per entry, each the class GUID,
// the id and the PropertyManager's inner text.
struct ResourceElement {
    std::string m_classId;
    int32_t m_id;
    std::string m_properties;
};
inline std::string ResourceDocument(std::initializer_list<ResourceElement> resources)
{
    std::string text = "<Tessarine version=\"1\"><ResourceManager>\n";
    for (const ResourceElement& r : resources)
        text += "<Resource id=\"" + std::to_string(r.m_id) + "\" classId=\"" + r.m_classId +
                "\"><PropertyManager><GRP name=\"\">" + r.m_properties +
                "</GRP></PropertyManager></Resource>\n";
    return text + "</ResourceManager></Tessarine>\n";
}

inline std::string Prp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" value=\"" + value + "\"/>";
}

// A save dialog that answers with a set path (empty: cancelled) and keeps
// what it was asked.
class SaveDialog : public Tessarine::FXBase::FileDialog {
public:
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                  std::string& path) override
    {
        m_title = title;
        m_filter = filter;
        m_extension = extension;
        ++m_asked;
        if (m_answer.empty()) return false;
        path = m_answer;
        return true;
    }
    std::string m_answer, m_title, m_filter, m_extension;
    int m_asked = 0;
};

} // namespace TessTest
