#include "fxbase/application/NodeBinDocument.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SaveContext.h"

#include <algorithm>

namespace Tessarine::FXBase {

namespace {
const char* const kSource = "Application\\NodeBin";
}

NodeBinDocument::NodeBinDocument() : m_resourceManager(new ResourceManager(nullptr))
{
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
    RemoveBin(bin);
    delete bin;
}

void NodeBinDocument::Clear()
{
    for (NodeBin* bin : m_bins) delete bin;
    m_bins.clear();
}

NodeBin* NodeBinDocument::GetBin(int32_t index) const
{
    return index >= 0 && index < GetNumBins() ? m_bins[size_t(index)] : nullptr;
}

void NodeBinDocument::MakeFilePath(const std::string& name, const std::string& folder)
{
    m_filePath = folder + "\\" + name + "_" + CreateGuidString() + ".tfxbin";
}

bool NodeBinDocument::Save(SaveContext* saveContext) const
{
    Core::Stream* s = GetSaveStream(saveContext, kSource, "invalid saveCtx");
    if (!s) return false;
    s->Printf("<Tessarine>\n");
    s->Printf("\t\t<NodeBinDocument>\n");
    m_resourceManager->Save(saveContext);
    for (const NodeBin* bin : m_bins) bin->Save(saveContext);
    s->Printf("\t\t</NodeBinDocument>\n");
    s->Printf("</Tessarine>\n");
    return true;
}

bool NodeBinDocument::Load(const char* text, size_t length)
{
    LoadContext context(nullptr);
    return ParseNodeBinXml(&context, this, text, length);
}

} // namespace Tessarine::FXBase
