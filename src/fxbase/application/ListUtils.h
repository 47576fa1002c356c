#pragma once
// Small helpers over the pointer lists of the document model.

#include <algorithm>
#include <vector>

namespace Tessarine::FXBase {

// Moves item to sit just before (or after) target. Refuses, leaving the list
// as it was, when either is not in the list, so that no entry is ever lost.
template <typename T>
bool MoveBeside(std::vector<T*>& list, T* item, T* target, bool before)
{
    auto from = std::find(list.begin(), list.end(), item);
    if (from == list.end() || std::find(list.begin(), list.end(), target) == list.end()) return false;
    if (item == target) return true;
    list.erase(from);
    auto at = std::find(list.begin(), list.end(), target);
    list.insert(before ? at : at + 1, item);
    return true;
}

} // namespace Tessarine::FXBase
