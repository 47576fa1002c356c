// Art-Net datagrams as the receiver's node takes them off the network. The
// first byte picks the universe offset, the rest is the datagram; after it
// the frame update copies what was accepted.
#include "core/system/ArtnetManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Tessarine::Core::ArtnetManager manager;
    Tessarine::Core::ArtnetThread node(&manager);
    node.SetUniverseOffset(int32_t(data[0]));
    node.OnPacket(data + 1, int(size - 1), 0x0100007Fu, 0x3619u);
    manager.Update();
    return 0;
}
