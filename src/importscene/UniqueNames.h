#pragma once
// Unique names of an imported scene (node paths, material names): a name
// that is taken gets "_1", "_2" ... appended, the first candidate no name
// carries yet. Constant time per name however many share it.

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Tessarine::ImportedScene
{

class UniqueNameSet
{
public:
    // Suffixes count from firstSuffix (material names count from 0).
    explicit UniqueNameSet(int firstSuffix = 1) : m_firstSuffix(firstSuffix) {}

    // The name itself when free, else the first free name + "_N" (N from
    // 1); the answer is taken from then on.
    std::string MakeUnique(const std::string& name);
    // Marks a name as taken (a node made elsewhere).
    void Add(const std::string& name) { m_taken.insert(name); }
    bool Contains(const std::string& name) const { return m_taken.count(name) != 0; }
    void Clear();

private:
    std::unordered_set<std::string> m_taken;
    // Per base name, the suffix to try next.
    std::unordered_map<std::string, int> m_nextSuffix;
    int m_firstSuffix = 1;
};

} // namespace Tessarine::ImportedScene
