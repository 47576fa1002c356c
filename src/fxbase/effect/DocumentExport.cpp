/*
 * Drives an export over a document's nodes: Begin gathers the nodes of all layers and keeps those
 * that take part and start; Frame and End then walk that kept list.
 */
#include "fxbase/effect/DocumentExport.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Node.h"

namespace Tessarine::FXBase {

int32_t DocumentExport::Begin(Document& document)
{
    End();
    m_running = true;
    std::vector<Node*> nodes;
    for (int32_t s = 0; s < document.GetNumScenes(); ++s) {
        Scene* scene = document.GetScene(s);
        for (int32_t l = 0; scene && l < scene->GetNumLayers(); ++l)
            if (Layer* layer = scene->GetLayer(l)) layer->CollectNodes(nodes);
    }
    for (Node* node : nodes) {
        auto* steps = dynamic_cast<ExportSteps*>(node);
        if (!steps) continue;
        // Both steps run back to back per node, so one node has begun before the next is prepared.
        steps->PrepareExport();
        if (steps->BeginExport()) m_exporting.push_back(steps);
    }
    return int32_t(m_exporting.size());
}

void DocumentExport::Frame(int32_t frame)
{
    for (ExportSteps* steps : m_exporting) steps->ExportFrame(frame);
}

void DocumentExport::End()
{
    // The list holds plain pointers it does not own, so the nodes have to live until this call.
    for (ExportSteps* steps : m_exporting) steps->EndExport();
    m_exporting.clear();
    m_running = false;
}

} // namespace Tessarine::FXBase
