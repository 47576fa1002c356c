#pragma once
// A set of timed rendering tests; this base has none.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class Benchmark {
public:
    Benchmark() = default;
    virtual ~Benchmark() = default;
    Benchmark(const Benchmark&) = delete;
    Benchmark& operator=(const Benchmark&) = delete;

    virtual void Run() {}
    virtual uint32_t GetTestCount() { return 0; }
    virtual double GetScore(uint32_t) { return 0.0; }
    virtual double GetTotalScore() { return 0.0; }
    virtual std::string GetTestName(uint32_t) { return std::string(); }
};

} // namespace Tessarine::Core
