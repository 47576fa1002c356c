// Fuzz target: a remote-control byte stream reassembled and dispatched by a
// connection without a socket, against a document with one test node, so
// that the property, link, node, layer, resource and file handlers all run.

#include "../tests/fxbase/TestEffect.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/CommsConnection.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::FXBase;
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        TessTest::RegisterTestClasses();
        // Received files land in a scratch folder.
        ::setenv("XDG_DATA_HOME", "/tmp/tess-fuzz-comms", 1);
        return true;
    }();
    (void)once;
    Document document;
    document.Initialise();
    Scene* scene = new Scene();
    document.AddScene(scene);
    scene->Release();
    Layer* layer = new Layer();
    layer->SetGuid("L");
    scene->AddLayer(layer); // the scene takes the reference
    Node* node = document.CreateEffect(TessTest::kTestEffectClassId);
    if (node) {
        node->SetGuid("N");
        layer->AddNode(node);
        node->Release();
    }
    layer->RebuildNodeMaps();

    CommsConnection connection(nullptr, "", 1 << 20);
    // Two halves: a message split between polls must complete the same way.
    const size_t half = size / 2;
    connection.AppendIncoming(data, half);
    connection.ProcessPending();
    connection.AppendIncoming(data + half, size - half);
    connection.ProcessPending();
    connection.ProcessPending();
    return 0;
}
