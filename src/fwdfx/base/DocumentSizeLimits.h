#pragma once
// The sizes, counts and resolutions a document sets, brought within what a
// node type and the device allow before anything is made from them. A value
// that had to move is recorded with the node's and the property's names
// (Core::RecordSizeClamp: once per node and property while the value used
// stays the same).

#include "d3d11/BufferLimits.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

// What the buffers and targets one node makes from its document's sizes may
// take together.
inline constexpr uint64_t kNodeMemoryBudget = D3D11::kNodeMemoryBudget;

// Records that a node's property was clamped: "why" says what the value asked
// for, "result" what is used instead.
void RecordSizeClamp(const FXBase::Node& node, const char* property, double value, const std::string& why,
                     const std::string& result);

// A size, count or resolution clamped to [least, most]; not a number gives
// "least". Recorded when it moved.
int32_t ClampDocumentSize(const FXBase::Node& node, const char* property, double value, int32_t least, int32_t most);

// A value the node type brings to one of the sizes it lists ("listed"):
// recorded, saying what the list is, when it moved. Returns "listed".
int32_t RecordListedSize(const FXBase::Node& node, const char* property, double value, int32_t listed,
                         const char* list);

// The sides of a grid or target (one property per side), each clamped to
// [least, most], then the largest halved until the cells (the sides'
// product) are within D3D11::MostItemsOnDevice: bytesPerCell of them fit
// the budget, and a storage buffer of widestElement bytes a cell (0: the
// grid sizes none) binds as one view. Recorded, per property, when it moved.
void ClampDocumentGrid(const FXBase::Node& node, std::initializer_list<const char*> properties, int32_t* sides,
                       int32_t least, int32_t most, uint64_t bytesPerCell, uint64_t budget = kNodeMemoryBudget,
                       uint64_t widestElement = 0);

} // namespace Tessarine::FwdFX
