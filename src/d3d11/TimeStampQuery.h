#pragma once
// A GPU timestamp with its own disjoint bracket, so that one time in ticks
// and the tick frequency are read together:
//
//   stamp->GetDisjoint()->Begin(); stamp->GetTimeStamp()->End(); stamp->GetDisjoint()->End();
//   ... later ...
//   stamp->Resolve(); seconds = stamp->GetTime() / double(stamp->GetFrequency());
//
// Reference-counted; main thread only.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class Query;

class TimeStampQuery : public Core::RefCounter {
public:
    TimeStampQuery() = default;
    ~TimeStampQuery() override;

    // Makes the timestamp and the disjoint query. True.
    bool Create();
    // Begin the bracket, end the timestamp, end the bracket.
    void Issue();
    // Reads both results (waiting for the GPU). True.
    bool Resolve();

    Query* GetTimeStamp() const { return m_timestamp; }
    Query* GetDisjoint() const { return m_disjoint; }
    uint64_t GetTime() const { return m_time; }
    uint64_t GetFrequency() const { return m_frequency; }
    // Whether the device reported the bracket as disjoint (not consulted
    // by the timer: a time is computed all the same).
    bool IsDisjoint() const { return m_wasDisjoint; }

private:
    Query* m_timestamp = nullptr;
    Query* m_disjoint = nullptr;
    uint64_t m_time = 0;
    uint64_t m_frequency = 0;
    bool m_wasDisjoint = false;
};

} // namespace Tessarine::D3D11
