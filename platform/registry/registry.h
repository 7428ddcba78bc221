// The device registry: an in-memory tree of keys and values, persisted as a REGEDIT4 file.
//
// The server wraps this store with handles and requests; the store itself knows nothing about
// clients. Keys are named by stable ids (KeyId) so that open handles survive other changes: an id
// of a key that was deleted, or that disappeared when a file was loaded, is no longer alive and
// never comes back (new keys always get new ids). The four roots have fixed ids and never die.
//
// Names of keys and values are case-insensitive (base::FoldCase) and case-preserving: the
// spelling used when an entry was created is kept, also when it is later set under another
// spelling. Value data are kept byte for byte for every type.
//
// Enumeration order: subkeys in ordinal order of their folded names (as desktop Windows lists
// them); values in the order they were first set.
//
// The file is REGEDIT4 text in UTF-8 with LF line ends (CRLF is accepted when reading). Strings
// are quoted with \\ and \" escapes; names holding an unpaired UTF-16 surrogate are written in
// the 3-byte "WTF-8" form so that they survive. REG_SZ data are written as a quoted string only
// when that reproduces the bytes exactly (exactly one terminating NUL, no embedded NUL, no
// control characters, no unpaired surrogate); otherwise as hex(1):.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "roots.h"

namespace reg {

using KeyId = uint32_t;

// In the order of kRoots (roots.h).
enum class Root : uint32_t { ClassesRoot, CurrentUser, LocalMachine, Users };
static_assert(kRootCount == 4, "a root for each of kRoots");

// Results carry the Win32 error code the server reports to the caller.
enum class RegStatus : uint32_t {
    Ok = 0,
    NotFound = 2,           // ERROR_FILE_NOT_FOUND: no such key or value
    AccessDenied = 5,       // ERROR_ACCESS_DENIED: deleting a root
    NotEnoughMemory = 8,    // ERROR_NOT_ENOUGH_MEMORY: the change would take the hive past its cap
    InvalidParameter = 87,  // ERROR_INVALID_PARAMETER: a name or data beyond the limits below
    NoMoreItems = 259,      // ERROR_NO_MORE_ITEMS: enumeration index past the end
    KeyDeleted = 1018,      // ERROR_KEY_DELETED: the key id is not (or no longer) alive
};

// Value types the file format writes specially; every other type is kept and written as hex(N).
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

// Limits. Names must also not contain NUL, CR or LF (they could not be written to the file).
constexpr size_t kMaxKeyNameLength = 255;       // one path component, in UTF-16 units
constexpr size_t kMaxValueNameLength = 16383;   // in UTF-16 units
constexpr size_t kMaxValueSize = 1024 * 1024;   // bytes
constexpr int kMaxKeyDepth = 512;               // levels below a root
// What programs may write: value names as CE allows them, and a hive whose file stays far below
// what a boot reads. The cap counts a generous estimate of each key's and value's size in the
// file; a file written before the cap, larger than it, still loads, and then only shrinks.
constexpr size_t kMaxWrittenValueNameLength = 255;
constexpr uint64_t kMaxHiveBytes = 64u << 20;

// A value as stored. The views stay valid until the registry is next modified.
struct ValueView {
    std::u16string_view name;
    uint32_t type = 0;
    std::span<const uint8_t> data;
};

struct KeyInfo {
    uint32_t subkeys = 0;
    uint32_t maxSubkeyNameLength = 0;  // UTF-16 units, without terminator
    uint32_t values = 0;
    uint32_t maxValueNameLength = 0;   // UTF-16 units, without terminator
    uint32_t maxValueSize = 0;         // bytes
};

struct LoadResult {
    bool ok = true;
    std::string error;   // "registry.reg line 12: expected '=' after value name; kept as ..."
    std::string keptAs;  // where an unreadable file was moved, if it was
};

struct SaveResult {
    bool ok = true;
    std::string error;
};

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static KeyId RootId(Root root) { return static_cast<KeyId>(root) + 1; }
    static std::u16string_view RootName(Root root);  // "HKEY_LOCAL_MACHINE"
    // Accepts the full names and HKCR/HKCU/HKLM/HKU, in any case.
    static std::optional<Root> ParseRoot(std::u16string_view name);
    // Splits "HKEY_LOCAL_MACHINE\Software\X" into its root and the rest ("Software\X").
    static bool SplitFullPath(std::u16string_view path, Root* root, std::u16string_view* rest);

    bool Alive(KeyId key) const;

    // subPath is backslash-separated; empty components are ignored, so "" opens the key itself.
    // Both return 0 on failure and put the reason in *why if given.
    KeyId Open(KeyId parent, std::u16string_view subPath, RegStatus* why = nullptr) const;
    KeyId Create(KeyId parent, std::u16string_view subPath, bool* created = nullptr,
                 RegStatus* why = nullptr);
    // Deletes the key at subPath (the parent itself when empty) with all its subkeys. Every id
    // inside the deleted tree stops being alive.
    RegStatus DeleteKey(KeyId parent, std::u16string_view subPath);

    RegStatus SetValue(KeyId key, std::u16string_view name, uint32_t type,
                       std::span<const uint8_t> data);
    RegStatus QueryValue(KeyId key, std::u16string_view name, ValueView* out) const;
    RegStatus DeleteValue(KeyId key, std::u16string_view name);
    RegStatus EnumKey(KeyId key, uint32_t index, std::u16string_view* name) const;
    RegStatus EnumValue(KeyId key, uint32_t index, ValueView* out) const;
    RegStatus QueryInfo(KeyId key, KeyInfo* info) const;

    // "HKEY_LOCAL_MACHINE\Software\X" as spelled when created; empty for a dead id.
    std::u16string PathOf(KeyId key) const;

    // Every successful change increments the counter; Dirty() says whether anything changed
    // since the last successful SaveAtomic or Load.
    uint64_t ChangeCount() const { return m_changes; }
    // The estimate of the file's size that the hive cap applies to.
    uint64_t HiveBytes() const { return m_bytes; }
    bool Dirty() const { return m_changes != m_savedChanges; }

    // The whole registry as REGEDIT4 text.
    std::string ToRegedit4() const;
    // Replaces the contents with the parsed text. On failure the registry is left as it was and
    // *error says where parsing stopped ("line 12: expected '=' after value name").
    bool FromRegedit4(std::string_view text, std::string* error);

    // A missing file gives an empty registry and success. A file that cannot be read or parsed
    // leaves the registry as it was, is renamed to "PATH.bad-N" (the first N not yet taken, so an
    // earlier bad file is never overwritten), and the error names the file and the line.
    LoadResult Load(const std::string& path);
    // Writes PATH.tmp, fsyncs it, renames it over PATH and fsyncs the directory, so that PATH
    // always holds either the old or the new contents.
    SaveResult SaveAtomic(const std::string& path);

    struct Key;

private:
    Key* Find(KeyId id) const;
    Key* Walk(Key* from, std::u16string_view subPath, RegStatus* why) const;
    Key* AddChild(Key* parent, std::u16string_view name);
    void Forget(Key* key);
    void Changed() { ++m_changes; }
    uint64_t KeyBytes(const Key* key) const;
    uint64_t TreeBytes(const Key* key) const;   // the key, its values and its whole subtree

    std::unique_ptr<Key> m_roots[kRootCount];
    std::unordered_map<KeyId, Key*> m_keys;
    KeyId m_nextId = kRootCount + 1;
    uint64_t m_changes = 0;
    uint64_t m_savedChanges = 0;
    uint64_t m_bytes = 0;
    bool m_capped = true;   // off while a file is read: what was saved always loads
};

// Writes data to PATH atomically (PATH.tmp, fsync, rename, fsync of the directory).
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error);

// When a registry that is saved whole is saved again, in wall milliseconds. After a change the
// next save waits from the end of the last one for nine times what that save took, at least
// 50 ms and at most 5 s: under a stream of writes a registry whose save takes up to about half a
// second is saved a tenth of the time at most (a slower one every 5 s), and a change is on disk
// within 5 s and two saves.
class SaveSchedule {
public:
    static constexpr int64_t kMinDelayMs = 50, kMaxDelayMs = 5000, kCostFactor = 9;

    int64_t Delay() const
    {
        const int64_t d = kCostFactor * m_lastCost;
        return d < kMinDelayMs ? kMinDelayMs : d > kMaxDelayMs ? kMaxDelayMs : d;
    }
    // The moment from which a save may start.
    int64_t DueAt() const { return m_lastEnd + Delay(); }
    bool Due(int64_t now) const { return now >= DueAt(); }
    void Saved(int64_t start, int64_t end)
    {
        m_lastEnd = end;
        m_lastCost = end > start ? end - start : 0;
    }

private:
    int64_t m_lastEnd = 0;
    int64_t m_lastCost = 0;
};

}  // namespace reg
