// Registry requests: handles onto the registry store, and its persistence.
#include "server.h"
#include "registry/default_registry.h"
#include "registry/registry.h"

#include <algorithm>
#include <unistd.h>

namespace gwes {

// Answers the clients' registry requests and keeps the store on disk. A request's handle becomes a
// store key id through KeyOf or KeyError, the store does the work, and its status goes back in the
// reply's error field. A successful change is also announced through view: by key when a value
// changed, for the whole tree when a key was created or deleted. RegistryState joins the store to
// its file; load must come before save, since it sets the path and whether writing is allowed.
// Server::turn calls saveRegistry on each pass and shortens its wait by saveDue.
static_assert(kRootKeyCount == u32(kRootCount) && kRootKeyBase == kRootHandleBase,
              "the protocol's roots are the store's roots");

bool RegistryState::load(const std::string& path, std::string& error, std::string& defaultError)
{
    // Text cached before the load is let go, so the next exportText is built from what was loaded.
    dropExport();
    path_ = path;
    // Asked before Load, which may move an unreadable file aside: afterwards a file that was never
    // there and one moved away would look alike.
    const bool existed = access(path_.c_str(), F_OK) == 0;
    LoadResult r = store_->Load(path_);
    if (!r.ok) error = r.error;
    // A file that could not be moved aside is never overwritten: this boot keeps its registry
    // in memory only.
    if (!r.ok && r.keptAs.empty()) readOnly_ = true;
    // Without a readable file the device starts as a new one does, from its default registry,
    // which the first save writes out (unless the file could not be moved aside).
    if (!existed || !r.ok) {
        std::string why;
        if (store_->FromRegedit4(kDefaultRegistry, &why)) {
            if (!r.ok) error += "; the device starts from its default registry";
        } else {
            // Kept apart from error because the result speaks of the file alone: if the file is
            // missing but Load reports ok, this returns true even when the default registry does
            // not parse.
            defaultError = why;
        }
    }
    return r.ok;
}

const std::string& RegistryState::exportText()
{
    // The flag is needed besides the count: after dropExport the count may still match, but the
    // text is gone.
    if (!exportMade_ || exportChanges_ != store_->ChangeCount()) {
        exportText_ = store_->ToRegedit4();
        exportChanges_ = store_->ChangeCount();
        exportMade_ = true;
    }
    return exportText_;
}

void RegistryState::dropExport()
{
    // Swapping with a temporary gives the buffer back at once; clear() would usually keep its
    // capacity.
    std::string().swap(exportText_);
    exportMade_ = false;
}

// Saves after changes when the schedule says, and always when forced (shutdown, reset); each
// save is atomic (the old file or the new).
bool RegistryState::save(bool force, int64_t wall, std::string& error)
{
    // Having nothing to write counts as success. A read-only registry stops here even when forced,
    // so the file left in place is not overwritten.
    if (readOnly_ || !store_->Dirty()) return true;
    if (!force && !schedule_.Due(wall)) return true;
    SaveResult r = store_->SaveAtomic(path_);
    // The schedule is told before the result is looked at, so it hears of failed saves too. It
    // gets the time from before the save and a fresh reading from after it.
    schedule_.Saved(wall, Server::wallMs());
    if (!r.ok) error = r.error;
    return r.ok;
}

int64_t RegistryState::saveDue(int64_t wall) const
{
    if (!store_->Dirty()) return -1;
    // Clamped so that an overdue save cannot be taken for the -1 of an unchanged store: due at
    // 5000, a wall time of 4200 gives 800 and one of 6000 gives 0.
    return std::max<int64_t>(0, schedule_.DueAt() - wall);
}

bool Server::loadRegistry(std::string& error)
{
    std::string defaultError;
    const bool ok = registry.load(deviceDir + "/registry.reg", error, defaultError);
    if (!defaultError.empty()) log("the default registry does not parse: %s", defaultError.c_str());
    // Announced even when the file did not load, since the default registry may have filled the
    // store.
    view.registryTreeChanged();
    return ok;
}

void Server::saveRegistry(bool force)
{
    std::string error;
    if (!registry.save(force, wallMs(), error)) log("cannot save the registry: %s", error.c_str());
}

// The store's key id behind a handle or a predefined root; 0 if there is none.
static KeyId KeyOf(Server* s, u32 handle)
{
    // Predefined roots are numbers in a fixed range, not entries in the handle table. The
    // static_assert above is what lets the offset from the base serve as the store's Root.
    if (handle >= kRootKeyBase && handle < kRootKeyBase + kRootCount)
        return Registry::RootId(static_cast<Root>(handle - kRootKeyBase));
    RegKeyObject* o = s->handles.find<RegKeyObject>(handle);
    return o ? KeyId(o->key) : 0;
}

static std::u16string_view ValueName(const Text& name) { return name; }

void Server::onRegOpen(Connection* c, RegOpen& req)
{
    RegOpen::Reply r;
    KeyId parent = KeyOf(this, req.key);
    if (!parent) { r.error = kErrInvalidHandle; reply(c, r); return; }
    RegStatus why = RegStatus::Ok;
    bool created = false;
    KeyId id = req.create ? registry.store().Create(parent, req.subKey, &created, &why)
                          : registry.store().Open(parent, req.subKey, &why);
    // Create also opens a key that already exists; only a key really made changes the tree.
    if (created) view.registryTreeChanged();
    if (!id) {
        // A missing id must not go out as success, so an Ok status without one becomes NotFound.
        r.error = u32(why == RegStatus::Ok ? RegStatus::NotFound : why);
    } else {
        // The handle is registered under the caller's process, or under 0 when the connection has
        // no thread.
        r.key = handles.add(NewObject(RegKeyObject{id}), c->thread ? c->thread->process->pid : 0);
        r.created = created;
    }
    reply(c, r);
}

void Server::onRegClose(Connection* c, RegClose& req)
{
    Status r;
    if (req.key >= kRootKeyBase && req.key < kRootKeyBase + kRootCount) {
        reply(c, r);   // closing a predefined key is harmless
        return;
    }
    // The lookup by type comes first, so that a handle to some other kind of object is not closed
    // through a registry call.
    if (!handles.find<RegKeyObject>(req.key) ||
        !handles.close(req.key, c->thread ? c->thread->process->pid : 0))
        r.error = kErrInvalidHandle;
    reply(c, r);
}

// An id that is gone reports ERROR_KEY_DELETED; a handle that never was one ERROR_INVALID_HANDLE.
static u32 KeyError(Server* s, u32 handle, KeyId& id)
{
    id = KeyOf(s, handle);
    if (!id) return kErrInvalidHandle;
    if (!s->registry.store().Alive(id)) return kErrKeyDeleted;
    return 0;
}

void Server::onRegQueryValue(Connection* c, RegQueryValue& req)
{
    RegQueryValue::Reply r;
    KeyId id;
    // The assignment inside the condition is meant: KeyError returns 0 for a live key, and any
    // other value is the error to send.
    if ((r.error = KeyError(this, req.key, id))) { reply(c, r); return; }
    ValueView v;
    RegStatus st = registry.store().QueryValue(id, ValueName(req.name), &v);
    if (st != RegStatus::Ok) {
        r.error = u32(st);
    } else {
        r.type = v.type;
        // Set before the limit is checked, so the client learns how much room to offer: a 300-byte
        // value asked for with maxData 256 answers kErrMoreData, size 300 and no data.
        r.size = u32(v.data.size());
        if (v.data.size() > req.maxData) r.error = kErrMoreData;
        else r.data.assign(v.data.begin(), v.data.end());
    }
    reply(c, r);
}

void Server::onRegSetValue(Connection* c, RegSetValue& req)
{
    Status r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id))) {
        // A program names a value in at most 255 characters, as on CE; longer names that an
        // older file holds still load.
        if (req.name.size() > kMaxWrittenValueNameLength) r.error = kErrInvalidParameter;
        else r.error = u32(registry.store().SetValue(id, ValueName(req.name), req.type, req.data));
    }
    if (!r.error) view.registryKeyChanged(id);
    reply(c, r);
}

void Server::onRegDeleteValue(Connection* c, RegDeleteValue& req)
{
    Status r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id)))
        r.error = u32(registry.store().DeleteValue(id, ValueName(req.name)));
    if (!r.error) view.registryKeyChanged(id);
    reply(c, r);
}

void Server::onRegDeleteKey(Connection* c, RegDeleteKey& req)
{
    Status r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id))) {
        if (req.subKey.empty()) r.error = kErrInvalidParameter;   // a key is deleted by name
        else r.error = u32(registry.store().DeleteKey(id, req.subKey));
        // Subkeys went, not values, so the whole tree is announced rather than one key.
        if (!r.error) view.registryTreeChanged();
    }
    reply(c, r);
}

void Server::onRegEnumKey(Connection* c, RegEnumKey& req)
{
    RegEnumKey::Reply r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id))) {
        std::u16string_view name;
        // The store's status is the reply's error, so a client enumerates by raising the index
        // until an error comes back.
        r.error = u32(registry.store().EnumKey(id, req.index, &name));
        if (!r.error) r.name = Text(name);
    }
    reply(c, r);
}

void Server::onRegEnumValue(Connection* c, RegEnumValue& req)
{
    RegEnumValue::Reply r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id))) {
        ValueView v;
        r.error = u32(registry.store().EnumValue(id, req.index, &v));
        if (!r.error) {
            r.name = Text(v.name);
            r.type = v.type;
            r.data.assign(v.data.begin(), v.data.end());
        }
    }
    reply(c, r);
}

void Server::onRegQueryInfo(Connection* c, RegQueryInfo& req)
{
    RegQueryInfo::Reply r;
    KeyId id;
    if (!(r.error = KeyError(this, req.key, id))) {
        KeyInfo info;
        r.error = u32(registry.store().QueryInfo(id, &info));
        r.subKeys = info.subkeys;
        r.maxSubKeyLen = info.maxSubkeyNameLength;
        r.values = info.values;
        r.maxValueNameLen = info.maxValueNameLength;
        r.maxValueLen = info.maxValueSize;
    }
    reply(c, r);
}

void Server::onRegRead(Connection* c, RegRead& req)
{
    RegRead::Reply r;
    // Filled in before the checks, so a failed read carries the tree count as well.
    r.tree = view.registryTreeCount();
    if (req.root < kRootKeyBase || req.root >= kRootKeyBase + kRootCount) {
        r.error = kErrInvalidHandle;
        reply(c, r);
        return;
    }
    RegStatus why = RegStatus::Ok;
    KeyId id = registry.store().Open(Registry::RootId(static_cast<Root>(req.root - kRootKeyBase)),
                              req.subKey, &why);
    if (!id) {
        r.error = u32(why == RegStatus::Ok ? RegStatus::NotFound : why);
        reply(c, r);
        return;
    }
    r.key = id;
    r.keyGeneration = view.registryKeyCount(id);
    size_t bytes = 0;
    ValueView v;
    r.complete = 1;
    for (u32 i = 0; registry.store().EnumValue(id, i, &v) == RegStatus::Ok; ++i) {
        // An estimate of the reply's size: two bytes for each UTF-16 unit of the name, the data,
        // and 16 more per value. A four-letter name with four bytes of data counts 8 + 4 + 16 =
        // 28.
        bytes += v.name.size() * 2 + v.data.size() + 16;
        if (bytes > kMaxRegReadBytes || i >= kMaxItems) {
            // All the values or none: a partial list is cleared and marked incomplete. Exactly
            // kMaxItems values still pass, because the item limit is tested only when a further
            // value was found.
            r.complete = 0;
            r.values.clear();
            break;
        }
        r.values.push_back(RegValueRecord{Text(v.name), v.type, Bytes(v.data.begin(), v.data.end())});
    }
    reply(c, r);
}

void Server::onRegExport(Connection* c, RegExport& req)
{
    RegExport::Reply r;
    const std::string& text = registry.exportText();
    r.total = text.size();
    // Sent with each page, so a client can see whether the registry changed between two pages.
    r.changes = registry.store().ChangeCount();
    // An offset at or past the end gets an empty page, and the test also keeps the subtraction
    // below from wrapping.
    if (req.offset < text.size())
        r.text = text.substr(size_t(req.offset), std::min<size_t>(kRegExportPage,
                                                                  text.size() - size_t(req.offset)));
    // Must stay after the last use of text, which refers to the cached string that dropExport
    // empties. With 250 bytes in total, a page of 50 at offset 200 reaches 250 and lets the text
    // go.
    if (req.offset + r.text.size() >= text.size()) registry.dropExport();
    reply(c, r);
}

}  // namespace gwes
