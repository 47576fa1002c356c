#pragma once
// The socket channel a byte file can read from or write to instead of a disk
// file. The host makes it around a connected socket and hands it to the file
// itself (BufferedFile::OpenChannel, HyperFile::OpenChannel): a file name
// never carries one.

#include <cstdint>

namespace Tessarine::c4dfile
{

// Asked during a receive whether to stop.
class ChannelCancel
{
public:
    virtual ~ChannelCancel() = default;
    virtual bool ShouldStop() = 0;
};

struct IpcChannel {
    int socket = -1;               // -1 when closed
    uint32_t lastActivity = 0;     // millisecond clock of the last transfer
    ChannelCancel* cancel = nullptr;

    // Move all bytes in pieces of at most 50000; a piece that moves nothing
    // is retried after 10 ms. Each returns the number of bytes moved (0 for
    // a null channel).
    static int32_t Send(IpcChannel* channel, const void* bytes, int32_t count);
    static int32_t Receive(IpcChannel* channel, void* buffer, int32_t count);
};

// The loops behind Send and Receive. A receive ends when the cancel object
// answers stop, the socket is closed or reports an error; when the peer has
// shut the connection down it waits in 10 ms steps for the cancel object,
// and without one it ends at once (nothing more can arrive).
int64_t SocketReceiveAll(IpcChannel* channel, void* buffer, int64_t length);
int64_t SocketSendAll(IpcChannel* channel, const void* data, int64_t length);

// Milliseconds of a monotonic clock (wraps after 49 days).
uint32_t ChannelClockMilliseconds();

} // namespace Tessarine::c4dfile
