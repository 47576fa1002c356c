#pragma once

namespace Tessarine::c4dfile {

class BaseList2D;
class GeAliasLink;
class HyperFile;
class TransArray;

// How link values (type 133) reach the alias-link class. The link class
// installs its operations; the values install them on first use when
// nothing has yet.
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

namespace detail {
// The operations the values use: the alias-link class's own, installed on
// first use when none are.
const AliasLinkOps* UsableAliasLinkOps();
} // namespace detail

} // namespace Tessarine::c4dfile
