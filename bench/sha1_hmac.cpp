// SHA-1 and HMAC-SHA1 beside OpenSSL's: `Sha1/N` and `OpensslSha1/N` hash N
// bytes; `Hmac/N` and `OpensslHmac/N` sign N bytes with a 20-byte key (200
// bytes is the size of a typical OAuth signature base).
#include "core/system/HmacSha1.h"
#include "core/system/Sha1.h"

#include <benchmark/benchmark.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <string>

using namespace Tessarine::Core;

namespace {

// Keeps one buffer and refills it only when the size changes. A call with another size rewrites
// the string behind references returned earlier, so each benchmark asks once, before its loop.
const std::string& Message(size_t size)
{
    static std::string message;
    if (message.size() != size) {
        message.assign(size, '\0');
        // Bytes 0, 1 and 2 are 7, 138 and 13 (269 - 256); the pattern repeats every 256 bytes.
        for (size_t i = 0; i < size; ++i) message[i] = char(i * 131 + 7);
    }
    return message;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Shorter than SHA-1's 64-byte block, so HMAC pads the key instead of hashing it first.
const std::string kKey(20, 'k');

void Sha1Bench(benchmark::State& state)
{
    const std::string& message = Message(size_t(state.range(0)));
    uint8_t digest[Sha1::kDigestSize];
    Sha1 sha;
    for (auto _ : state) {
        // The object is reused, so each message must start from a fresh state.
        sha.Reset();
        sha.Update(Bytes(message), message.size());
        sha.Final();
        sha.GetHash(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OpensslSha1(benchmark::State& state)
{
    const std::string& message = Message(size_t(state.range(0)));
    uint8_t digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(Bytes(message), message.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Hmac(benchmark::State& state)
{
    const std::string& message = Message(size_t(state.range(0)));
    uint8_t code[Sha1::kDigestSize];
    HmacSha1 hmac;
    for (auto _ : state) {
        // The key is passed on every call, so its set-up is timed here as it is in OpensslHmac.
        hmac.Compute(Bytes(message), message.size(), Bytes(kKey), kKey.size(), code);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OpensslHmac(benchmark::State& state)
{
    const std::string& message = Message(size_t(state.range(0)));
    // Sized for the largest digest OpenSSL supports; SHA-1 fills 20 bytes and length receives that
    // count.
    uint8_t code[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha1(), kKey.data(), int(kKey.size()), Bytes(message), message.size(), code, &length);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

// 64 bytes fill one block and the padding needs a second, so this size shows the cost per call; 1
// MiB shows the bulk rate.
BENCHMARK(Sha1Bench)->Name("Sha1")->Arg(64)->Arg(1 << 20);
BENCHMARK(OpensslSha1)->Arg(64)->Arg(1 << 20);
// At 200 bytes HMAC compresses 7 blocks, 5 inner and 2 outer, where a plain hash takes 4.
BENCHMARK(Hmac)->Arg(200)->Arg(1 << 20);
BENCHMARK(OpensslHmac)->Arg(200)->Arg(1 << 20);
BENCHMARK_MAIN();
