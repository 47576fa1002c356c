#pragma once
// How nodes and resources name each other, and the sub-resource rules the
// importers share.
//
// A node's resource property holds a reference number: the resource's id
// for a top-level resource, (sub-resource id << 16) | parent id for a
// sub-resource. Sub-resource ids start at 1, so a number below 65,536
// always names a top-level resource.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Document;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

// The reference number of the resource; 0 for null.
int32_t GetReferenceNumber(const FXBase::Resource* resource);
inline int32_t MakeReferenceNumber(int32_t parentId, int32_t subId)
{
    return int32_t((uint32_t(subId) << 16) | (uint32_t(parentId) & 0xFFFFu));
}
// The resource a reference number names in the document (the current one
// when null), or null.
FXBase::Resource* FindResourceByReference(int32_t reference, const FXBase::Document* document = nullptr);

// True for the placeholder resource the document reader leaves for a saved
// sub-resource line (and for a resource whose importer failed).
bool IsPlaceholderResource(const FXBase::Resource* resource);
// The file a placeholder stands for; "" for any other resource.
std::string GetPlaceholderFileName(const FXBase::Resource* resource);

// Rebuilds a resource's sub-resources after a load: the new ones are
// collected, then replace the old ones in one step. A new sub-resource made
// from a file takes the id of a placeholder carrying exactly that file name
// (case counted), so that numbers saved in a document keep naming it;
// otherwise the next id, which starts above the largest id held before.
//
//     SubResourceRebuild rebuild(objectResource);
//     rebuild.Add(image, textureName);   // takes over the caller's reference
//     rebuild.Finish();
class SubResourceRebuild {
public:
    explicit SubResourceRebuild(FXBase::Resource* parent);
    ~SubResourceRebuild();

    SubResourceRebuild(const SubResourceRebuild&) = delete;
    SubResourceRebuild& operator=(const SubResourceRebuild&) = delete;

    // The id a sub-resource made from this file gets (consumes a fresh id
    // when no placeholder matches).
    int32_t TakeId(const std::string& fileName);
    // Gives the resource its id (TakeId) and queues it; takes over the
    // caller's reference. Null is ignored.
    void Add(FXBase::Resource* resource, const std::string& fileName);
    // Releases the old sub-resources and installs the queued ones in order.
    void Finish();

private:
    FXBase::Resource* m_parent;
    int32_t m_nextId = 1;
    std::vector<FXBase::Resource*> m_added;
};

// Makes a path for a file an export writes from a path a document holds:
// '/' become '\', doubled separators fold, "." pieces drop. A path with a
// ".." piece, or an empty one, is refused (false, logged with the purpose),
// so a document cannot steer an export out of the folder it names.
bool MakeExportPath(const std::string& documentPath, std::string& exportPath, const char* purpose);

} // namespace Tessarine::FwdFX
