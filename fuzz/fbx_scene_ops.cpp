// Random node operations on one manager: creation, parenting (ancestors and
// the node itself included), removal, attributes, pivot sets with any set
// index, and destruction. After every step the hierarchy must still be a tree
// (no node is its own ancestor) and the counts must agree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

using namespace Tessarine::fbx;

namespace {

// Climbs from each node to its root. The step limit is needed for a loop that doesn't include the
// starting node: from A to B to C and back to B, the walk never meets A again. A proper chain of n
// listed nodes has at most n - 1 ancestors, so it can't reach the limit.
bool ScenesOpsIsTree(const std::vector<FbxNode*>& nodes)
{
    for (FbxNode* node : nodes) {
        size_t steps = 0;
        for (FbxNode* at = node->GetParent(); at != nullptr; at = at->GetParent()) {
            if (at == node || ++steps > nodes.size()) return false;
        }
    }
    return true;
}

} // namespace

// Each step takes three bytes, an operation and two operands, and up to 400 steps run; one or two
// bytes left over are ignored. The list holds the live nodes and is the measure for the checks
// after each step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxManager* manager = FbxManager::Create();
    if (manager == nullptr) return 0;
    std::vector<FbxNode*> nodes;
    std::vector<FbxNodeAttribute*> attributes;
    // Null only while the list is empty, so both picks of a step are null or neither is.
    auto pick = [&](uint8_t byte) -> FbxNode* { return nodes.empty() ? nullptr : nodes[byte % nodes.size()]; };
    for (size_t at = 0; at + 2 < size && at < 3 * 400; at += 3) {
        const uint8_t op = data[at], a = data[at + 1], b = data[at + 2];
        FbxNode* first = pick(a);
        FbxNode* second = pick(b);
        switch (op % 10) {
        case 0:
        case 1:
            if (FbxNode* node = FbxNode::Create(manager, "n")) nodes.push_back(node);
            break;
        case 2:
        case 3:
            // Both picks may be the same node, or the second an ancestor of the first; the tree
            // check below decides whether the call coped.
            if (first) first->AddChild(second);
            break;
        case 4:
            if (first) first->RemoveChild(second);
            break;
        case 5:
            if (first) {
                FbxNodeAttribute* attribute = FbxNodeAttribute::Create(manager, "a");
                // An odd b adds the attribute beside the existing ones; an even b replaces, and
                // the attribute handed back is destroyed here.
                if (b & 1) first->AddNodeAttribute(attribute);
                else if (FbxNodeAttribute* former = first->SetNodeAttribute(attribute)) former->Destroy();
            }
            break;
        case 6:
            // The remainder keeps the sign, so the index runs from -3 to 3: b = 0xFF is -1 and
            // gives -1.
            if (first) first->RemoveNodeAttributeByIndex(static_cast<int8_t>(b) % 4);
            break;
        case 7:
            if (first) {
                const int set = static_cast<int8_t>(b) % 4;
                first->AssignPivotRotationOffset(set, FbxVec4d(b, 0, a, 1));
                first->AssignPivotRotationOrder(set, b % 9);
                first->SetPivotState(set, b & 1);
                // Comes after the setters so that it loads the values just given to this set.
                first->LoadPivotSetIntoTransformRecord(set);
                (void)first->GetGeometricScaling(set);
            }
            break;
        case 8:
            if (first) {
                first->StorePivotsAndLimitsInProperties();
                first->LoadPivotsAndLimitsFromProperties();
                (void)first->GetPendingChildName(static_cast<int8_t>(b));
                (void)first->FindChildByName("n", true);
            }
            break;
        case 9:
            if (first) {
                // Destroying a node keeps its children alive; they simply lose their parent.
                nodes.erase(nodes.begin() + (a % nodes.size()));
                // The node has already left the list, found by the same remainder that pick used,
                // so neither the checks below nor later steps touch it.
                first->Destroy(false);
            }
            break;
        }
        if (!ScenesOpsIsTree(nodes)) __builtin_trap();
        for (FbxNode* node : nodes) {
            const int32_t count = node->GetChildCount(false);
            if (count < 0 || count > static_cast<int32_t>(nodes.size())) __builtin_trap();
            // The recursive count is bounded too, as a node reached twice below one parent could
            // push it past the number of live nodes.
            if (node->GetChildCount(true) > static_cast<int32_t>(nodes.size())) __builtin_trap();
        }
    }
    manager->Destroy();
    return 0;
}
