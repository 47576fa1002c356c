#pragma once
// Loading and saving documents in tests: the test node classes registered,
// referenced documents read from tests/data/fxbase.

#include "TestEffect.h"
#include "support/TestPaths.h"

#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/SaveContext.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TessTest {

inline std::string DataPath(const std::string& name) { return TessTest::TestDataDir() + "/fxbase/" + name; }

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Referenced documents are named relative to the data folder.
inline bool ReadDataDocument(const std::string& path, std::string& text)
{
    std::ifstream in(DataPath(path), std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

inline std::unique_ptr<Tessarine::FXBase::Document> NewDocument()
{
    RegisterTestClasses();
    Tessarine::FXBase::Document::SetReferenceReader(&ReadDataDocument);
    auto document = std::make_unique<Tessarine::FXBase::Document>();
    document->Initialise();
    return document;
}

inline bool Parse(Tessarine::FXBase::Document& document, const std::string& text, int mode = 0)
{
    Tessarine::FXBase::LoadContext context(nullptr);
    return Tessarine::FXBase::ParseDocumentXml(&context, &document, text.data(), text.size(), mode);
}

// The saved text, without the NUL that ends a saved document.
inline std::string SaveToText(Tessarine::FXBase::Document& document)
{
    auto* stream = new Tessarine::Core::MemStream();
    Tessarine::FXBase::SaveContext context(stream);
    if (!document.Save(&context)) return std::string();
    std::string text(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

} // namespace TessTest
