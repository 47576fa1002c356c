#include "scenegraph/ChildWalkPool.h"

#include "scenegraph/BaseNode.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

namespace Tessarine::Scenegraph {

namespace {

// The pools by parent. Only parents of several children have one, so the
// walks look one up a parent and pass, never a child. Never destroyed: a
// node that outlives the program's statics still asks it.
std::unordered_map<const BaseNode*, ChildWalkPool>& WalkPools()
{
    static auto& pools = *new std::unordered_map<const BaseNode*, ChildWalkPool>;
    return pools;
}

uint64_t s_leafUpdatesPaid = 0;
uint64_t s_leafVisitsSkipped = 0;

// The scene graph's own node classes, whose time, update, render and
// frame-resource steps are the base's: a subclass may do anything in them.
bool HasTheBaseWalks(const BaseNode& node)
{
    const std::type_info& type = typeid(node);
    return type == typeid(Node) || type == typeid(BaseNode);
}

} // namespace

std::vector<ChildWalkPool::Listed> ChildWalkPool::s_owing;
uint32_t ChildWalkPool::s_numOwing = 0;

ChildWalkPool* ChildWalkPool::For(BaseNode* parent)
{
    const uint32_t count = parent->GetNumChildren();
    if (count < kMinChildren || !HasTheBaseWalks(*parent))
        return nullptr;
    ChildWalkPool& pool = WalkPools()[parent];
    if (pool.m_epoch != BaseNode::GetHierarchyEpoch() || pool.m_count != count ||
        pool.m_list != &parent->m_children[0]) {
        // Whatever the old lists owed is paid while they are what it was
        // owed for.
        if (pool.m_owed)
            pool.PayAllOf(parent);
        pool.Rebuild(parent);
    }
    return &pool;
}

ChildWalkPool* ChildWalkPool::Owing(const BaseNode* parent)
{
    if (s_numOwing == 0 || parent->GetNumChildren() < kMinChildren)
        return nullptr;
    auto& pools = WalkPools();
    const auto found = pools.find(parent);
    return found != pools.end() && found->second.m_owed ? &found->second : nullptr;
}

void ChildWalkPool::Rebuild(const BaseNode* parent)
{
    m_epoch = BaseNode::GetHierarchyEpoch();
    m_count = parent->GetNumChildren();
    m_list = m_count ? &parent->m_children[0] : nullptr;
    m_plainLeaf.assign(m_count, 0);
    m_numPlainLeaves = 0;
    m_paidUpTo = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        const BaseNode* child = parent->GetChild(i);
        // One parent, so that no other walk resets what this one owes, and
        // no children, whose passes the skipped ones would have been.
        if (child && child->GetNumChildren() == 0 && child->GetNumParents() == 1 && child->GetParent(0) == parent &&
            HasTheBaseWalks(*child)) {
            m_plainLeaf[i] = 1;
            ++m_numPlainLeaves;
        }
    }
}

void ChildWalkPool::Defer(BaseNode* parent)
{
    if (m_owed)
        PayAllOf(parent);
    if (m_numPlainLeaves == 0)
        return;
    m_owed = true;
    m_paidUpTo = 0;
    ++s_numOwing;
    if (!m_listed) {
        m_listed = true;
        s_owing.push_back(Listed{parent, this});
    }
}

void ChildWalkPool::PayChild(BaseNode* parent, uint32_t i)
{
    if (!m_owed || i < m_paidUpTo || i >= m_count)
        return;
    // A child walked out of order (a list changed under the walk) has its
    // elders paid with it.
    for (uint32_t k = m_paidUpTo; k <= i; ++k)
        if (m_plainLeaf[k])
            ResetFrameWords(parent->GetChild(k));
    m_paidUpTo = i + 1;
}

void ChildWalkPool::Settle(const BaseNode* parent)
{
    if (!m_owed)
        return;
    // The list of owing parents keeps its entry until PayAll: a walk over
    // thousands of parents settles each in turn.
    (void)parent;
    m_owed = false;
    --s_numOwing;
}

void ChildWalkPool::PayAllOf(BaseNode* parent)
{
    if (!m_owed)
        return;
    const uint32_t count = std::min(m_count, parent->GetNumChildren());
    if (count > 0)
        PayChild(parent, count - 1);
    Settle(parent);
}

void ChildWalkPool::PayAll()
{
    for (const Listed& listed : s_owing) {
        listed.pool->PayAllOf(const_cast<BaseNode*>(listed.parent));
        listed.pool->m_listed = false;
    }
    s_owing.clear();
}

void ChildWalkPool::Forget(const BaseNode* parent)
{
    auto& pools = WalkPools();
    if (pools.empty())
        return;
    const auto found = pools.find(parent);
    if (found == pools.end())
        return;
    ChildWalkPool& pool = found->second;
    pool.Settle(parent);
    if (pool.m_listed)
        s_owing.erase(std::find_if(s_owing.begin(), s_owing.end(),
                                   [&](const Listed& listed) { return listed.pool == &pool; }));
    pools.erase(found);
}

void ChildWalkPool::Drop(const BaseNode* parent)
{
    if (ChildWalkPool* pool = Owing(parent))
        pool->Settle(parent);
}

void ChildWalkPool::ResetFrameWords(BaseNode* leaf)
{
    ++s_leafUpdatesPaid;
    leaf->ResetFrameWords();
}

uint64_t ChildWalkPool::GetLeafUpdatesPaid() { return s_leafUpdatesPaid; }

uint64_t ChildWalkPool::GetLeafVisitsSkipped() { return s_leafVisitsSkipped; }

void ChildWalkPool::CountSkipped(uint64_t n) { s_leafVisitsSkipped += n; }

} // namespace Tessarine::Scenegraph
