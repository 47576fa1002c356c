/*
 * Converts between resources and the numbers that documents store for them, replaces a resource's
 * sub-resources while keeping their saved ids, and cleans up paths for export. SubResourceRebuild
 * reads the parent's old list for ids while new resources are queued, and Finish then swaps the
 * lists, so every Add has to come before Finish.
 */
#include "fwdfx/resources/ResourceReference.h"

#include "core/system/LogMessage.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {
const char* const kSource = "Resource\\ResourceReference";
}

int32_t GetReferenceNumber(const FXBase::Resource* resource)
{
    if (!resource) return 0;
    // Parent id 5 and sub-resource id 2 give (2 << 16) | 5 = 131077, while a resource without a
    // parent gives its bare id.
    if (const FXBase::Resource* parent = resource->GetParent())
        return MakeReferenceNumber(parent->GetId(), resource->GetId());
    return resource->GetId();
}

FXBase::Resource* FindResourceByReference(int32_t reference, const FXBase::Document* document)
{
    if (!document) document = FXBase::Document::GetCurrentDocument();
    const FXBase::ResourceManager* manager = document ? document->GetResourceManager() : nullptr;
    // Zero is the number of a null resource, so it is answered here without a search.
    if (!manager || reference == 0) return nullptr;
    return manager->GetResourceById(reference);
}

bool IsPlaceholderResource(const FXBase::Resource* resource)
{
    return dynamic_cast<const FXBase::DummyResource*>(resource) != nullptr;
}

std::string GetPlaceholderFileName(const FXBase::Resource* resource)
{
    const auto* placeholder = dynamic_cast<const FXBase::DummyResource*>(resource);
    return placeholder ? placeholder->GetFileName() : std::string();
}

SubResourceRebuild::SubResourceRebuild(FXBase::Resource* parent) : m_parent(parent)
{
    if (!m_parent) return;
    // Old ids 1 and 4 make the next one 5; a parent without sub-resources leaves it at 1.
    for (int32_t i = 0; i < m_parent->GetNumSubResources(); ++i)
        m_nextId = std::max(m_nextId, m_parent->GetSubResource(i)->GetId() + 1);
}

SubResourceRebuild::~SubResourceRebuild()
{
    // Finish empties this list, so only resources that were never installed are released here, for
    // instance when a load gives up halfway.
    for (FXBase::Resource* resource : m_added) resource->Release();
}

int32_t SubResourceRebuild::TakeId(const std::string& fileName)
{
    if (m_parent) {
        for (int32_t i = 0; i < m_parent->GetNumSubResources(); ++i) {
            const FXBase::Resource* sub = m_parent->GetSubResource(i);
            // An empty file name never matches, so a resource not made from a file cannot take the
            // id of a placeholder that has no name.
            if (IsPlaceholderResource(sub) && !fileName.empty() && GetPlaceholderFileName(sub) == fileName)
                return sub->GetId();
        }
    }
    return m_nextId++;
}

void SubResourceRebuild::Add(FXBase::Resource* resource, const std::string& fileName)
{
    if (!resource) return;
    resource->SetId(TakeId(fileName));
    resource->SetParent(m_parent);
    m_added.push_back(resource);
}

void SubResourceRebuild::Finish()
{
    if (!m_parent) return;
    m_parent->ReplaceSubResources(m_added);
    // The references now belong to the parent. Without this the destructor would release them a
    // second time.
    m_added.clear();
}

bool MakeExportPath(const std::string& documentPath, std::string& exportPath, const char* purpose)
{
    std::string text = documentPath;
    std::replace(text.begin(), text.end(), '/', '\\');
    const bool rooted = !text.empty() && text.front() == '\\';
    std::vector<std::string> pieces;
    size_t start = 0;
    bool refused = text.empty();
    // Reaching start == size is allowed and yields an empty last piece, which is dropped, so a
    // trailing separator disappears. As an example, "/tex//./a.png" becomes "\tex\a.png".
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (piece == "..") refused = true;
        else if (!piece.empty() && piece != ".") pieces.push_back(piece);
        start = end + 1;
    }
    // A path made only of separators and "." pieces has nothing left and is refused as well.
    // exportPath is not changed on refusal.
    if (refused || pieces.empty()) {
        TESS_LOG(2, kSource, "false") << (purpose ? purpose : "export") << ": path refused: \"" << documentPath
                                      << "\"";
        return false;
    }
    std::string out = rooted ? "\\" : "";
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += '\\';
        out += pieces[i];
    }
    exportPath = out;
    return true;
}

} // namespace Tessarine::FwdFX
