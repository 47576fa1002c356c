// The node hierarchy of legacy-layout FBX 5 files, resolved from the names the model records give (see
// FbxReaderTakes.h).
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"
#include "sdk/fbx/scene/FbxNode.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

namespace {

constexpr const char* kTakesLinkOption = "Import|AdvOptGrp|FileFormat|Fbx|Link";
// The deformer type code of skins.
constexpr int32_t kTakesSkinType = 1;

// A stored model name as the nodes carry it: FBX 6 and 7 links keep the "Model::" of the record.
const char* TakesModelName(const FbxText& stored)
{
    const char* name = stored.GetChars();
    return std::strncmp(name, "Model::", 7) == 0 ? name + 7 : name;
}

void TakesResolveClustersOf(FbxNode* root, FbxNode* node)
{
    FbxGeometry* geometry = node->GetGeometry();
    if (geometry == nullptr || geometry->GetDeformerCount(kTakesSkinType) == 0) return;
    auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, kTakesSkinType));
    if (skin == nullptr) return;
    for (int32_t i = 0; i < skin->GetClusterCount(); ++i) {
        FbxCluster* cluster = skin->GetCluster(i);
        // A cluster connected to its bone already is left as it is.
        if (cluster == nullptr || cluster->GetLink() != nullptr) continue;
        const char* linkName = TakesModelName(cluster->GetLinkName());
        if (*linkName == '\0') continue;
        if (FbxNode* link = root->FindChildByName(linkName, true)) cluster->SetLink(link);
        const char* associate = TakesModelName(cluster->GetAssociateModelName());
        if (*associate != '\0') {
            if (FbxNode* model = root->FindChildByName(associate, true)) cluster->SetAssociateModel(model);
        }
    }
}

template <typename Assign>
void TakesResolveTargets(FbxNode* root, FbxSortedNameTable& table, Assign assign)
{
    table.Sort();
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        const char* target = nullptr;
        auto* node = static_cast<FbxNode*>(table.GetAt(i, &target));
        if (node == nullptr || target == nullptr) continue;
        if (FbxNode* found = root->FindChildByName(target, true)) assign(node, found);
    }
}

} // namespace

bool ResolveLegacyHierarchy(FbxReaderContext6& context, FbxNode* root, FbxSortedNameTable& lookAtTable,
                            FbxSortedNameTable& upVectorTable)
{
    if (root == nullptr || context.container == nullptr || !context.container->IsLegacyLayout()) return true;
    ResolveNodeParents(context, root);
    if (context.BoolOption(kTakesLinkOption, true)) ResolveClusterLinks(root, root);
    ResolveLookAtTargets(root, lookAtTable);
    ResolveUpVectorTargets(root, upVectorTable);
    return true;
}

void ResolveNodeParents(FbxReaderContext6& context, FbxNode* root)
{
    FbxSortedNameTable& models = context.modelTable;
    models.Sort();
    for (int32_t i = 0; i < models.GetCount(); ++i) {
        auto* node = static_cast<FbxNode*>(models.GetAt(i));
        if (node == nullptr) continue;
        for (int32_t c = 0; c < node->GetPendingChildNameCount(); ++c) {
            const char* name = node->GetPendingChildName(c);
            auto* child = name ? static_cast<FbxNode*>(models.Find(name)) : nullptr;
            if (child != nullptr) node->AddChild(child);
        }
    }
    for (int32_t i = 0; root != nullptr && i < models.GetCount(); ++i) {
        auto* node = static_cast<FbxNode*>(models.GetAt(i));
        if (node != nullptr && node != root && node->GetParent() == nullptr) root->AddChild(node);
    }
}

void ResolveClusterLinks(FbxNode* root, FbxNode* node)
{
    if (root == nullptr || node == nullptr) return;
    // Depth first in child order, without recursion: a deep hierarchy must not exhaust the stack. Each node once:
    // a file's connections may hang a node below several parents (or below itself), which would make the walk
    // take every path to it.
    std::vector<FbxNode*> pending{node};
    std::unordered_set<FbxNode*> walked;
    while (!pending.empty()) {
        FbxNode* at = pending.back();
        pending.pop_back();
        if (!walked.insert(at).second) continue;
        TakesResolveClustersOf(root, at);
        for (int32_t i = at->GetChildCount() - 1; i >= 0; --i) {
            if (FbxNode* child = at->GetChild(i)) pending.push_back(child);
        }
    }
}

void ResolveLookAtTargets(FbxNode* root, FbxSortedNameTable& lookAtTable)
{
    if (root == nullptr) return;
    TakesResolveTargets(root, lookAtTable, [](FbxNode* node, FbxNode* target) { node->AssignLookAtTarget(target); });
}

void ResolveUpVectorTargets(FbxNode* root, FbxSortedNameTable& upVectorTable)
{
    if (root == nullptr) return;
    TakesResolveTargets(root, upVectorTable,
                        [](FbxNode* node, FbxNode* target) { node->AssignUpVectorTarget(target); });
}

} // namespace Tessarine::fbx
