/*
 * Moves whole buffers over a connected socket. Send and Receive pass straight to two loops that
 * work in bounded pieces, sleep and retry when a non-blocking socket has nothing to give or take,
 * and return the bytes moved so far, so a short count is how a caller learns of a failure. Only
 * the receive loop asks the cancel object. Both loops stamp the channel's activity clock before
 * each attempt and once more at the end.
 */
#include "sdk/c4dfile/IpcChannel.h"

#include "sdk/c4dfile/Sync.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <sys/types.h>

namespace Tessarine::c4dfile
{

namespace
{
constexpr int64_t kChannelPiece = 50000;
constexpr int32_t kChannelRetryMs = 10;
} // namespace

uint32_t ChannelClockMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SocketReceiveAll(IpcChannel* channel, void* buffer, int64_t length)
{
    if (!channel || !buffer || length <= 0) return 0;
    auto* out = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < length) {
        channel->lastActivity = ChannelClockMilliseconds();
        // Looked at in every round, so a channel closed between two pieces ends the loop with the
        // count so far.
        if (channel->socket < 0) break;
        const int64_t piece = length - total < kChannelPiece ? length - total : kChannelPiece;
        const ssize_t got = ::recv(channel->socket, out + total, size_t(piece), 0);
        // Asked after recv, so bytes that arrived along with a stop still count; a blocking recv
        // delays the question until it returns.
        if (channel->cancel && channel->cancel->ShouldStop()) {
            if (got > 0) total += got;
            break;
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                SleepMilliseconds(kChannelRetryMs);
                continue;
            }
            break;
        }
        if (got == 0) {
            // The peer shut the connection down: only a cancel object can
            // end the wait; without one nothing more will come.
            if (!channel->cancel) break;
            SleepMilliseconds(kChannelRetryMs);
            continue;
        }
        total += got;
    }
    channel->lastActivity = ChannelClockMilliseconds();
    return total;
}

int64_t SocketSendAll(IpcChannel* channel, const void* data, int64_t length)
{
    if (!channel || !data || length <= 0) return 0;
    const auto* in = static_cast<const char*>(data);
    int64_t total = 0;
    while (total < length) {
        channel->lastActivity = ChannelClockMilliseconds();
        if (channel->socket < 0) break;
        const int64_t piece = length - total < kChannelPiece ? length - total : kChannelPiece;
        // MSG_NOSIGNAL makes a closed peer an error return here; without it SIGPIPE would end the
        // process by default.
        const ssize_t sent = ::send(channel->socket, in + total, size_t(piece), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                SleepMilliseconds(kChannelRetryMs);
                continue;
            }
            break;
        }
        if (sent == 0) {
            SleepMilliseconds(kChannelRetryMs);
            continue;
        }
        total += sent;
    }
    channel->lastActivity = ChannelClockMilliseconds();
    return total;
}

int32_t IpcChannel::Send(IpcChannel* channel, const void* bytes, int32_t count)
{
    // The total never exceeds count, so the narrowing loses nothing.
    return int32_t(SocketSendAll(channel, bytes, count));
}

int32_t IpcChannel::Receive(IpcChannel* channel, void* buffer, int32_t count)
{
    return int32_t(SocketReceiveAll(channel, buffer, count));
}

} // namespace Tessarine::c4dfile
