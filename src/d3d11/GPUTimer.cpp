/*
 * Measures named, nested stretches of work on the CPU and GPU and reports a frame's results some
 * frames later. BeginFrame claims a slot in a ring of records and, while profiling, opens a root
 * section; BeginSection and EndSection push and pop a stack, and a section joins the frame's
 * record when it ends. EndFrame closes the root and lets ResolveFrame turn an older record into
 * the capture. Sections and queries circulate between the free lists and their users, while two
 * complete lists own them until the destructor runs.
 */
#include "d3d11/GPUTimer.h"

#include "core/system/LogMessage.h"
#include "d3d11/TimeStampQuery.h"
#include "core/system/OwnedPointers.h"

#include <cstdint>

namespace Tessarine::D3D11 {

namespace {

const char* const kTimerSource = "GPUTimer";

template <class T>
T* PopLast(DynamicArray<T*>& array)
{
    const int32_t count = array.GetCount();
    if (count == 0) return nullptr;
    T* last = array[count - 1];
    array.SetCount(count - 1);
    return last;
}

} // namespace

GPUTimer* GPUTimer::m_instance = nullptr;

double GPUTimer::TicksToSeconds(uint64_t start, uint64_t end, uint64_t frequency)
{
    // The subtraction is unsigned, so an end before the start would wrap to a huge interval.
    if (frequency == 0 || end < start) return 0.0;
    return double(end - start) / double(frequency);
}

GPUTimer::GPUTimer()
{
    if (m_instance) TESS_LOG(2, kTimerSource, "m_instance == 0");
    m_instance = this;
}

GPUTimer::~GPUTimer()
{
    // The stack, free lists and frame records only borrow their pointers; freeing through the two
    // complete lists reaches each object once.
    Core::DeleteOwned(m_allSections);
    for (TimeStampQuery* timeStamp : m_allTimeStamps) timeStamp->Release();
    if (m_instance != this) TESS_LOG(2, kTimerSource, "m_instance == this");
    m_instance = nullptr;
}

TimeStampQuery* GPUTimer::AcquireTimeStamp()
{
    // A pooled query is already in m_allTimeStamps; only a new one is added there, so the
    // destructor releases it once.
    if (TimeStampQuery* free = PopLast(m_freeTimeStamps)) return free;
    auto* timeStamp = new TimeStampQuery();
    timeStamp->Create();
    m_allTimeStamps.PushBack(timeStamp);
    return timeStamp;
}

void GPUTimer::ReleaseTimeStamp(TimeStampQuery* timeStamp)
{
    if (!timeStamp) {
        TESS_LOG(2, kTimerSource, "timeStamp");
        return; // a null entry would be handed out again later
    }
    m_freeTimeStamps.PushBack(timeStamp);
}

TimeStampQuery* GPUTimer::IssueTimeStamp()
{
    TimeStampQuery* timeStamp = AcquireTimeStamp();
    timeStamp->Issue();
    return timeStamp;
}

void GPUTimer::BeginFrame()
{
    if (m_currentFrame) TESS_LOG(2, kTimerSource, "!m_currentFrame") << "Error: frame already began";
    m_currentFrame = &m_frames[m_nextFrame];
    m_nextFrame = (m_nextFrame + 1) % kFrameRecords;
    // The slot can still hold unresolved sections from eight frames earlier, as with frames 0 and
    // 1, so they are returned before reuse.
    RecycleSections(*m_currentFrame);
    m_currentFrame->m_frameNumber = m_frameCounter;
    if (m_profiling) {
        m_timer.Start();
        // This root becomes the parent of the frame's outermost sections. The EndSection call in
        // EndFrame is its counterpart, so callers must balance their own pairs.
        BeginSection("Frame Begin", nullptr);
    }
}

void GPUTimer::BeginSection(const char* name, void* user)
{
    if (!m_profiling) return;
    if (!m_currentFrame) {
        TESS_LOG(2, kTimerSource, "m_currentFrame") << "Error: not began frame";
        return;
    }
    Section* section = PopLast(m_freeSections);
    if (!section) {
        section = new Section();
        m_allSections.PushBack(section);
    }
    // A pooled section still carries its previous use, so its fields are overwritten here;
    // m_cpuEnd waits for EndSection.
    section->m_name = name ? name : "";
    section->m_user = user;
    section->m_startTimeStamp = IssueTimeStamp();
    section->m_endTimeStamp = nullptr;
    section->m_gpuTime = 0.0;
    const int32_t open = m_profilerStack.GetCount();
    section->m_parent = open ? m_profilerStack[open - 1] : nullptr;
    m_timer.Sample();
    section->m_cpuStart = m_timer.GetTotalSeconds();
    m_profilerStack.PushBack(section);
}

void GPUTimer::EndSection()
{
    if (!m_profiling || !m_currentFrame) return;
    const int32_t open = m_profilerStack.GetCount();
    if (open == 0) {
        TESS_LOG(2, kTimerSource, "m_profilerStack.size()") << "Error : profiler stack underflow";
        return;
    }
    Section* section = m_profilerStack[open - 1];
    m_timer.Sample();
    section->m_cpuEnd = m_timer.GetTotalSeconds();
    section->m_endTimeStamp = IssueTimeStamp();
    m_currentFrame->m_sections.PushBack(section);
    m_profilerStack.SetCount(open - 1);
}

void GPUTimer::EndFrame()
{
    if (!m_currentFrame) TESS_LOG(2, kTimerSource, "m_currentFrame") << "Error: must have begun frame to end it";
    if (m_profiling) EndSection();
    m_capture.Clear();
    // m_nextFrame is already one past the current slot, so one further is the slot used six frames
    // ago. Frame 8 sits in slot 0 with m_nextFrame at 1, and slot 2 holds frame 2.
    if (m_frameCounter >= kFrameRecords && m_profiling) ResolveFrame(m_frames[(m_nextFrame + 1) % kFrameRecords]);
    ++m_frameCounter;
    m_currentFrame = nullptr;
}

void GPUTimer::RecycleSections(Frame& frame)
{
    // Sections left unresolved (profiling switched off meanwhile) go back to
    // the pools instead of being dropped.
    for (Section* section : frame.m_sections) {
        if (section->m_startTimeStamp) ReleaseTimeStamp(section->m_startTimeStamp);
        if (section->m_endTimeStamp) ReleaseTimeStamp(section->m_endTimeStamp);
        section->m_startTimeStamp = nullptr;
        section->m_endTimeStamp = nullptr;
        m_freeSections.PushBack(section);
    }
    frame.m_sections.SetCount(0);
}

void GPUTimer::ResolveSection(Section* section)
{
    if (!section->m_startTimeStamp) TESS_LOG(2, kTimerSource, "m_startTimeStamp");
    if (!section->m_endTimeStamp) TESS_LOG(2, kTimerSource, "m_endTimeStamp");
    // Such a section keeps the GPU time of 0 set by BeginSection, and RecycleSections returns
    // whichever query it does have.
    if (!section->m_startTimeStamp || !section->m_endTimeStamp) return;
    section->m_startTimeStamp->Resolve();
    section->m_endTimeStamp->Resolve();
    section->m_gpuTime = TicksToSeconds(section->m_startTimeStamp->GetTime(), section->m_endTimeStamp->GetTime(),
                                        section->m_startTimeStamp->GetFrequency());
    ReleaseTimeStamp(section->m_startTimeStamp);
    ReleaseTimeStamp(section->m_endTimeStamp);
    // Cleared so that RecycleSections does not pool the queries twice, which would hand one query
    // to two sections.
    section->m_startTimeStamp = nullptr;
    section->m_endTimeStamp = nullptr;
}

void GPUTimer::ResolveFrame(Frame& frame)
{
    const int32_t count = frame.m_sections.GetCount();
    if (count) m_capture.SetFrameNumber(frame.m_frameNumber);
    for (int32_t i = 0; i < count; ++i) {
        Section* section = frame.m_sections[i];
        ResolveSection(section);
        m_capture.AddEntry(section->m_name.c_str(), section->m_gpuTime * 1000.0,
                           (section->m_cpuEnd - section->m_cpuStart) * 1000.0,
                           uint32_t(reinterpret_cast<uintptr_t>(section->m_user)));
    }
    // Parents end after their children, so their indices are known only once the whole list is in
    // place. With A inside the root the order is A, Frame Begin, and A gets parent index 1.
    for (int32_t i = 0; i < count; ++i) {
        const Section* parent = frame.m_sections[i]->m_parent;
        if (!parent) continue;
        for (int32_t j = 0; j < count; ++j)
            if (frame.m_sections[j] == parent) m_capture.m_entries[i].m_parentIndex = j;
    }
    // Comes last, because it empties the record that the loops above read.
    RecycleSections(frame);
}

} // namespace Tessarine::D3D11
