/*
 * Holds one reference to a layer and moves it, with the bin's name, category and GUID, to and from
 * a NodeBin element. SetLayer, Clone and Load all end in ReplaceLayer, where a former layer is let
 * go, and the destructor releases the last one held. Load steers by the context's current node: it
 * points it at a Layer child for that layer to read, then puts it back on the bin's element, also
 * when the layer fails.
 */
#include "fxbase/application/NodeBin.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/RemapResourceIds.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"

namespace Tessarine::FXBase {

namespace {
const char* const kNodeBinSource = "Application\\NodeBin";
// Runs on over all documents of the process: the first bin gets 1, the next 2, and deleting a bin
// does not free its id. Save does not write it.
int32_t g_nextBinId = 1;
} // namespace

NodeBin::NodeBin(NodeBinDocument* document) : m_id(g_nextBinId++), m_document(document) {}

NodeBin::~NodeBin()
{
    if (m_layer) m_layer->Release();
}

void NodeBin::SetLayer(Layer* layer)
{
    ReplaceLayer(layer);
    m_guid = CreateGuidString();
}

void NodeBin::ReplaceLayer(Layer* layer)
{
    if (m_layer && m_layer != layer) m_layer->Release();
    m_layer = layer;
}

NodeBin* NodeBin::Clone() const
{
    NodeBin* copy = new NodeBin(m_document);
    copy->m_name = m_name + " Copy";
    copy->m_category = m_category;
    // SetLayer also gives the copy its own GUID, even when there is no layer to clone. The copy is
    // not added to the document; the caller owns it.
    copy->SetLayer(m_layer ? m_layer->Clone(true) : nullptr);
    return copy;
}

void NodeBin::RemapResourceIds(ResourceManager* source, ResourceManager* destination)
{
    if (!m_layer) return;
    // The qualifier is needed: inside this method the bare name means the method, not the class.
    FXBase::RemapResourceIds remap(source, destination, true, false);
    m_layer->Accept(&remap);
}

bool NodeBin::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetSaveStream(saveContext, kNodeBinSource, "invalid saveCtx");
    if (!s || !m_layer) return false;
    s->Printf("\t\t<NodeBin guid=\"%s\" name=\"%s\" category=\"%s\">\n", XmlFormat::Escape(m_guid).c_str(),
              XmlFormat::Escape(m_name).c_str(), XmlFormat::Escape(m_category).c_str());
    if (!m_layer->Save(saveContext)) TESS_LOG(2, kNodeBinSource, "false") << "unable to save layer";
    s->Printf("\t\t</NodeBin>\n");
    return true;
}

bool NodeBin::Load(LoadContext* loadContext)
{
    if (!loadContext) {
        TESS_LOG(2, kNodeBinSource, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = loadContext->GetCurrentNode();
    if (!element) {
        TESS_LOG(2, kNodeBinSource, "false") << "invalid xmlNode";
        return false;
    }
    std::string guid, name, category;
    if (!LoadContext::GetAttribute(element, "name", name)) {
        TESS_LOG(2, kNodeBinSource, "false") << "invalid layer node";
        return false;
    }
    m_guid = LoadContext::GetAttribute(element, "guid", guid) ? guid : CreateGuidString();
    m_name = name;
    if (LoadContext::GetAttribute(element, "category", category)) m_category = category;
    bool ok = true;
    for (int32_t i = 0; ok && i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kNodeBinSource, "false") << "invalid childNode";
            ok = false;
            break;
        }
        if (!LoadContext::IsNamed(child, "Layer")) continue;
        loadContext->SetCurrentNode(child);
        Layer* layer = new Layer();
        if (!layer->Load(loadContext)) {
            TESS_LOG(2, kNodeBinSource, "false") << "unable to load layer";
            layer->Release();
            ok = false;
            break;
        }
        // SetLayer would overwrite the GUID just read from the file. With several Layer elements
        // the last one stays.
        ReplaceLayer(layer);
        layer->RebuildNodeMaps();
    }
    loadContext->SetCurrentNode(element);
    return ok;
}

} // namespace Tessarine::FXBase
