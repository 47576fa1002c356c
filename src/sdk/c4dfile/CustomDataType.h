#pragma once

#include <cstdint>

namespace Tessarine::c4dfile {

class HyperFile;
class TransArray;

// The six operations of one custom data type. Results of copy, compare,
// read and write are non-zero on success (compare: when equal).
struct CustomDataType {
    std::int32_t id = 0;
    void* (*create)() = nullptr;
    void (*release)(void* object) = nullptr;
    std::int32_t (*copy)(const void* source, void* destination, TransArray* table) = nullptr;
    std::int32_t (*compare)(const void* first, const void* second) = nullptr;
    std::int32_t (*read)(void* object, HyperFile& file, std::int32_t level) = nullptr;
    std::int32_t (*write)(const void* object, HyperFile& file) = nullptr;
};

// The custom data ids the library knows (1000000 and above), each with the
// level its value record writes into its chunk header.
bool IsKnownCustomDataId(std::int32_t id);
// The record level of a known id; -1 for others.
std::int32_t CustomDataLevel(std::int32_t id);
// The operations of a known id whose type is available; null otherwise.
const CustomDataType* FindCustomDataType(std::int32_t id);
// Installs (or with null create, removes) the operations of a known id;
// false for ids the library does not know. Call at start-up only.
bool RegisterCustomDataType(const CustomDataType& type);
// Whether a file older than version 11600 keeps the bytes of an unknown
// custom id.
bool KeepsUnknownCustomBytesInOldFiles(std::int32_t id);

// Custom type 1009369.
struct CustomFlagPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t flag = 0;
};

inline constexpr std::int32_t kCustomFlagPairId = 1009369;

// The records of the custom types the library implements (in the
// container file's value encodings).
std::int32_t ReadCustomFlagPair(void* object, HyperFile& file, std::int32_t level);
std::int32_t WriteCustomFlagPair(const void* object, HyperFile& file);
std::int32_t ReadDateTimeCustom(void* object, HyperFile& file, std::int32_t level);
std::int32_t WriteDateTimeCustom(const void* object, HyperFile& file);

} // namespace Tessarine::c4dfile
