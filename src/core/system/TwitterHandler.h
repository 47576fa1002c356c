#pragma once
// The process-wide search client of the social-media feed (a seam: the
// networking subsystem gives it its protocol and credentials). One
// reference-counted instance registers itself on construction. This form has
// no client behind it: initialisation fails and every search reports no
// results, so callers take their "no results" path.

#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

class TwitterHandler : public RefCounter {
public:
    // Six narrow strings per result.
    struct Result {
        std::string strings[6];
    };

    TwitterHandler();
    ~TwitterHandler() override;

    static TwitterHandler* GetInstance() { return m_instance; }

    bool Initialise();
    // Replaces the results with those of the query; false when nothing
    // could be searched.
    bool Search(const std::string& query);
    void ClearResults() { m_results.clear(); }

    int32_t GetResultCount() const { return int32_t(m_results.size()); }
    const Result& GetResult(int32_t index) const { return m_results[size_t(index)]; }

protected:
    std::vector<Result> m_results;

private:
    static TwitterHandler* m_instance;
};

} // namespace Tessarine::Core
