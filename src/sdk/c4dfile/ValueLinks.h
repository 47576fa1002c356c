#pragma once

namespace Tessarine::c4dfile
{

class BaseList2D;
class GeAliasLink;
class HyperFile;
class TransArray;

// How link values (type 133) reach the alias-link class: the link class
// installs these at start-up. Until it does, link values cannot be made
// (InitType of 133 fails, a link record does not read) and every other
// value works as usual.
struct AliasLinkOps {
    GeAliasLink* (*alloc)() = nullptr;
    void (*destroy)(GeAliasLink* link) = nullptr;
    GeAliasLink* (*clone)(const GeAliasLink& link, TransArray* table) = nullptr;
    void (*copyTo)(const GeAliasLink& source, GeAliasLink& destination, TransArray* table) = nullptr;
    BaseList2D* (*getLink)(const GeAliasLink& link) = nullptr;
    void (*setLink)(GeAliasLink& link, BaseList2D* element) = nullptr;
    bool (*read)(GeAliasLink& link, HyperFile& file) = nullptr;
    bool (*write)(const GeAliasLink& link, HyperFile& file) = nullptr;
};

// Installs the operations (null: none). The table must outlive every value.
void SetAliasLinkOps(const AliasLinkOps* ops);
const AliasLinkOps* GetAliasLinkOps();

} // namespace Tessarine::c4dfile
