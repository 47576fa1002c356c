#include "core/system/OscHandler.h"

#include "core/system/LogMessage.h"

#include <cstring>

namespace Tessarine::Core {

OscHandler* OscHandler::m_instance = nullptr;

OscHandler::Argument OscHandler::Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Argument{bits, kFloat};
}

OscHandler::OscHandler()
{
    if (m_instance)
        TESS_LOG(2, "System\\OscHandler", "m_instance == 0") << "a second OSC handler replaces the first";
    m_instance = this;
}

OscHandler::~OscHandler()
{
    if (m_instance == this)
        m_instance = nullptr;
}

void OscHandler::SetActive(bool active)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_active = active;
}

bool OscHandler::IsActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_active;
}

void OscHandler::RegisterAddress(const char* address)
{
    if (!address || !*address)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_channels.try_emplace(address);
}

const OscHandler::Channel* OscHandler::Find(const char* address) const
{
    if (!address)
        return nullptr;
    const auto it = m_channels.find(address);
    return it == m_channels.end() ? nullptr : &it->second;
}

bool OscHandler::IsAddressRegistered(const char* address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(address) != nullptr;
}

bool OscHandler::GetLatestArguments(const char* address, std::vector<Argument>& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    const Buffer& read = channel->m_buffers[1 - m_writeIndex];
    if (!read.m_hasMessage)
        return false;
    out = read.m_arguments;
    return true;
}

bool OscHandler::GetLatestString(const char* address, std::string& out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const Channel* channel = m_active ? Find(address) : nullptr;
    if (!channel)
        return false;
    const Buffer& read = channel->m_buffers[1 - m_writeIndex];
    if (!read.m_hasText)
        return false;
    out = read.m_text;
    return true;
}

void OscHandler::ReceiveMessage(const char* address, const Argument* arguments, int32_t count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = address ? m_channels.find(address) : m_channels.end();
    if (it == m_channels.end())
        return;
    Buffer& write = it->second.m_buffers[m_writeIndex];
    write.m_hasMessage = true;
    write.m_arguments.assign(arguments, arguments + (arguments && count > 0 ? count : 0));
}

void OscHandler::ReceiveString(const char* address, const char* text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = address ? m_channels.find(address) : m_channels.end();
    if (it == m_channels.end() || !text)
        return;
    Buffer& write = it->second.m_buffers[m_writeIndex];
    write.m_hasText = true;
    write.m_text = text;
}

void OscHandler::SwapBuffers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_active)
        return;
    m_writeIndex = 1 - m_writeIndex;
    for (auto& [address, channel] : m_channels)
        channel.m_buffers[m_writeIndex] = Buffer{};
}

} // namespace Tessarine::Core
