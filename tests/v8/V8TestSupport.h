#pragma once
// Scripts on a small document in tests: the document made current with
// scene 0 and its layers, and the script log's texts.
#include "fxbase/DocSupport.h"
#include "support/LogCapture.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace TessTest {

// A new current document whose scene 0 holds layers of the names, in order.
inline std::unique_ptr<Tessarine::FXBase::Document> NewScriptDocument(const std::vector<std::string>& layerNames)
{
    using namespace Tessarine::FXBase;
    std::unique_ptr<Document> document = NewDocument();
    Document::SetCurrentDocument(document.get());
    auto* scene = new Scene();
    document->AddScene(scene);
    scene->Release();
    for (const std::string& name : layerNames) {
        auto* layer = new Layer();
        layer->SetName(name);
        layer->NewGuid();
        scene->AddLayer(layer);
    }
    return document;
}

// The texts of the script log's records (without "Javascript: "), which
// the capture then forgets.
inline std::vector<std::string> TakeScriptLines(LogCapture& log)
{
    std::vector<std::string> lines;
    for (const LogRecord& record : log.Records())
        if (record.message.rfind("Javascript: ", 0) == 0) lines.push_back(record.message.substr(12));
    log.Clear();
    return lines;
}

} // namespace TessTest
