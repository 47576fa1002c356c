/*
 * Owns a list of bins and a resource manager, and writes and reads both as one NodeBinDocument
 * element. Text goes to a parser that is handed this object, while an already parsed tree is
 * walked child by child, the context's current node telling each bin or the resource manager which
 * element to read. A tree load appends to the bins already listed, so call Clear first when the
 * old ones should go.
 */
#include "fxbase/application/NodeBinDocument.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SaveContext.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
const char* const kNodeBinDocumentSource = "Application\\NodeBin";
}

NodeBinDocument::NodeBinDocument() : m_resourceManager(new ResourceManager(nullptr))
{
    // An existing manager gets an extra reference here, a new one starts with its creator's, and
    // the destructor releases one in either case. If Initialise fails the pointer stays null,
    // which AttachTo and the destructor both accept.
    if (FactoryManager* manager = FactoryManager::GetInstance()) {
        manager->AddRef();
        m_factoryManager = manager;
    } else {
        m_factoryManager = new FactoryManager();
        if (!m_factoryManager->Initialise()) {
            m_factoryManager->Release();
            m_factoryManager = nullptr;
        }
    }
    NodeClassRegistry::GetInstance().AttachTo(m_factoryManager);
}

NodeBinDocument::~NodeBinDocument()
{
    // Bins go first, so that their layers are released while the resource and factory managers are
    // still held.
    Clear();
    delete m_resourceManager;
    if (m_factoryManager) m_factoryManager->Release();
}

void NodeBinDocument::AddBin(NodeBin* bin)
{
    if (bin) m_bins.push_back(bin);
}

void NodeBinDocument::RemoveBin(NodeBin* bin)
{
    const auto it = std::find(m_bins.begin(), m_bins.end(), bin);
    if (it != m_bins.end()) m_bins.erase(it);
}

void NodeBinDocument::DeleteBin(NodeBin* bin)
{
    // Off the list before the delete, or Clear would later delete the same bin again.
    RemoveBin(bin);
    delete bin;
}

void NodeBinDocument::Clear()
{
    Core::DeleteOwned(m_bins);
    m_bins.clear();
}

NodeBin* NodeBinDocument::GetBin(int32_t index) const
{
    return index >= 0 && index < GetNumBins() ? m_bins[size_t(index)] : nullptr;
}

void NodeBinDocument::MakeFilePath(const std::string& name, const std::string& folder)
{
    // The new GUID makes a second call with the same arguments give another path. Only the string
    // is set; no file is created.
    m_filePath = folder + "\\" + name + "_" + CreateGuidString() + ".tfxbin";
}

bool NodeBinDocument::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetSaveStream(saveContext, kNodeBinDocumentSource, "invalid saveCtx");
    if (!s) return false;
    s->Printf("<Tessarine>\n");
    s->Printf("\t\t<NodeBinDocument>\n");
    // Resources are written ahead of the bins, and the tree load takes children in file order, so
    // a saved file has its resources read before the nodes that use them.
    m_resourceManager->Save(saveContext);
    for (const NodeBin* bin : m_bins) bin->Save(saveContext);
    s->Printf("\t\t</NodeBinDocument>\n");
    s->Printf("</Tessarine>\n");
    return true;
}

bool NodeBinDocument::Load(LoadContext* loadContext)
{
    if (!loadContext) {
        TESS_LOG(2, kNodeBinDocumentSource, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlDocument* xml = loadContext->GetXmlDocument();
    if (!xml) {
        TESS_LOG(2, kNodeBinDocumentSource, "false") << "invalid xmlDocument";
        return false;
    }
    Core::XmlNode* root = xml->GetNumChildren() > 0 ? xml->GetRoot() : nullptr;
    if (!root) {
        TESS_LOG(2, kNodeBinDocumentSource, "false") << "unable to get root node";
        return false;
    }
    if (!LoadContext::IsNamed(root, "Tessarine") || LoadContext::GetNumChildren(root) < 1) {
        TESS_LOG(2, kNodeBinDocumentSource, "false") << "not a valid Tessarine document";
        return false;
    }
    Core::XmlNode* binDocument = LoadContext::GetChild(root, 0);
    if (!LoadContext::IsNamed(binDocument, "NodeBinDocument")) {
        TESS_LOG(2, kNodeBinDocumentSource, "false") << "not a valid Tessarine Node Bin document";
        return false;
    }
    for (int32_t i = 0; i < LoadContext::GetNumChildren(binDocument); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(binDocument, i);
        loadContext->SetCurrentNode(child);
        if (!child) {
            TESS_LOG(2, kNodeBinDocumentSource, "false") << "invalid childNode";
            return false;
        }
        if (LoadContext::IsNamed(child, "NodeBin")) {
            NodeBin* bin = new NodeBin(this);
            if (!bin->Load(loadContext)) {
                TESS_LOG(2, kNodeBinDocumentSource, "false") << "unable to load node bin";
                // The bin is not on the list yet, so it must be deleted here; those added in
                // earlier rounds stay.
                delete bin;
                return false;
            }
            AddBin(bin);
        } else if (LoadContext::IsNamed(child, "ResourceManager")) {
            m_resourceManager->Load(loadContext);
        }
    }
    return true;
}

bool NodeBinDocument::Load(const char* text, size_t length)
{
    LoadContext context(nullptr);
    return ParseNodeBinXml(&context, this, text, length);
}

} // namespace Tessarine::FXBase
