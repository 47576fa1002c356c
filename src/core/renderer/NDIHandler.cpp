/*
 * Keeps the lists of senders, receivers and sources and hands out records from them. A lookup
 * first tests availability, then searches for an existing record, and creates one only if the
 * virtual bind hook accepts it. The hooks here refuse, so a new record is deleted again. The
 * handler owns its records, and a receiver record in turn owns its thread.
 */
#include "core/renderer/NDIHandler.h"

#include "core/system/OwnedPointers.h"


#include <chrono>
#include <thread>

namespace Tessarine::Core {

NDIReceiverRecord::NDIReceiverRecord() = default;

NDIReceiverRecord::~NDIReceiverRecord()
{
    // The stop request has to come before Join: the thread's loop ends on nothing else, so joining
    // first would wait forever.
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->Join();
        delete m_thread;
    }
}

void NDISenderThread::Run()
{
    while (!IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Pausing is polled as well as stopping, so a change of either is noticed after at most one sleep
// of about 5 ms.
void NDIReceiverThread::Run()
{
    while (!IsStopRequested()) {
        if (m_paused) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else std::this_thread::yield();
    }
}

NDIHandler::NDIHandler() : m_senderName(kDefaultSenderName) {}

NDIHandler::~NDIHandler()
{
    // The finder is stopped before the lists are emptied, because FindSource treats its lock as
    // the guard of m_sources.
    if (m_finder) {
        m_finder->RequestStop();
        m_finder->Join();
        delete m_finder;
        m_finder = nullptr;
    }
    DeleteOwned(m_receivers);
    DeleteOwned(m_senders);
    m_receivers.SetCount(0);
    m_senders.SetCount(0);
    m_sources.SetCount(0);
    m_senderName.clear();
}

bool NDIHandler::Initialise()
{
    // No NDI runtime is bound on this platform: nothing is started, the
    // handler stays unavailable and every lookup answers none.
    return true;
}

const NDISourceEntry* NDIHandler::GetSource(int32_t index) const
{
    return index >= 0 && index < m_sources.GetCount() ? &m_sources[index] : nullptr;
}

NDIReceiverRecord* NDIHandler::GetReceiver(int32_t index) const
{
    return index >= 0 && index < m_receivers.GetCount() ? m_receivers[index] : nullptr;
}

bool NDIHandler::BindSender(NDISenderRecord&, uint32_t, uint32_t) { return false; }

bool NDIHandler::BindReceiver(NDIReceiverRecord&, const NDISourceEntry&) { return false; }

// Size matters only on creation: an existing sender of that name is returned whatever width and
// height are asked for.
NDISenderRecord* NDIHandler::FindOrCreateSender(const std::string& name, uint32_t width, uint32_t height)
{
    if (!IsAvailable() || name.empty()) return nullptr;
    for (int32_t i = 0; i < m_senders.GetCount(); ++i)
        if (m_senders[i]->m_name == name) return m_senders[i];
    auto* sender = new NDISenderRecord();
    sender->m_name = name;
    if (!BindSender(*sender, width, height)) {
        delete sender;
        return nullptr;
    }
    m_senders.PushBack(sender);
    return sender;
}

// Both texts must match exactly; an empty address finds only a source whose address is empty too.
const NDISourceEntry* NDIHandler::FindSource(const std::string& sourceName, const std::string& sourceAddress)
{
    if (m_finder) m_finder->Lock();
    const NDISourceEntry* found = nullptr;
    for (int32_t i = 0; i < m_sources.GetCount() && !found; ++i)
        if (m_sources[i].m_name == sourceName && m_sources[i].m_address == sourceAddress) found = &m_sources[i];
    if (m_finder) m_finder->Unlock();
    return found;
}

NDIReceiverRecord* NDIHandler::FindOrCreateReceiver(const std::string& sourceName, const std::string& sourceAddress)
{
    if (!IsAvailable() || (sourceName.empty() && sourceAddress.empty())) return nullptr;
    for (int32_t i = 0; i < m_receivers.GetCount(); ++i)
        if (m_receivers[i]->m_sourceName == sourceName && m_receivers[i]->m_sourceAddress == sourceAddress)
            return m_receivers[i];
    const NDISourceEntry* source = FindSource(sourceName, sourceAddress);
    if (!source) {
        // The flag is atomic and set without the finder's lock. This call still answers none, so
        // the caller has to ask again later.
        if (m_finder) m_finder->m_refreshRequested = true;
        return nullptr;
    }
    auto* receiver = new NDIReceiverRecord();
    receiver->m_sourceName = sourceName;
    receiver->m_sourceAddress = sourceAddress;
    if (!BindReceiver(*receiver, *source)) {
        delete receiver;
        return nullptr;
    }
    m_receivers.PushBack(receiver);
    return receiver;
}

} // namespace Tessarine::Core
