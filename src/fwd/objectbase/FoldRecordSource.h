#pragma once
// An object layer that keeps the fold records of its polygons (the objects'
// GPU layers), which the folding deformer folds it by.

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

namespace ObjectTopology {
struct FoldRecord;
}

class FoldRecordSource {
public:
    virtual ~FoldRecordSource() = default;
    // The fold records (built on the first request) and the record of each
    // point.
    virtual void GetFoldData(const std::vector<ObjectTopology::FoldRecord>*& records,
                             const std::vector<int32_t>*& recordPerPoint) = 0;
};

} // namespace Tessarine::Fwd
