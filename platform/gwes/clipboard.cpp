// The clipboard: one opener at a time, an owner, and the data of each format.
#include "server.h"

namespace gwes {

Clipboard::Reply ClipboardState::apply(Clipboard& req, u32 opener, bool control)
{
    Clipboard::Reply r;
    // Everything but looking at the formats needs the clipboard open by the calling thread; a
    // control client may read it without opening it.
    bool open = openTid_ == opener;
    switch (req.action) {
    case ClipAction::Open:
        if (openTid_ && !open) r.error = kErrAccessDenied;
        else {
            openTid_ = opener;
            openWindow_ = req.hwnd;
        }
        break;
    case ClipAction::Close:
        if (!open) r.error = kErrClipboardNotOpen;
        else openTid_ = 0;
        break;
    case ClipAction::Empty:
        // The window that opened the clipboard becomes its owner.
        if (!open) r.error = kErrClipboardNotOpen;
        else { data_.clear(); owner_ = openWindow_; }
        break;
    case ClipAction::Set:
        if (!open) r.error = kErrClipboardNotOpen;
        else if (req.data.size() > (8u << 20)) r.error = kErrNotEnoughMemory;
        else data_[req.format] = std::move(req.data);
        break;
    case ClipAction::Get: {
        // CE converts no format into another: CF_TEXT is there only when someone set it.
        auto it = data_.find(req.format);
        if (!open && !control) r.error = kErrClipboardNotOpen;
        else if (it == data_.end()) r.error = kErrFileNotFound;
        else r.data = it->second;
        break;
    }
    case ClipAction::Enumerate:
    case ClipAction::Formats:
        if (req.action == ClipAction::Enumerate && !open) {
            r.error = kErrClipboardNotOpen;
            break;
        }
        for (auto& [f, d] : data_) r.formats.push_back(f);
        break;
    default:
        r.error = kErrInvalidParameter;
    }
    return r;
}

void ClipboardState::threadEnded(u32 tid)
{
    if (openTid_ == tid) openTid_ = 0;
}

void Server::onClipboard(Connection* c, Clipboard& req)
{
    Thread* t = caller(c);
    reply(c, clipboard.apply(req, t ? t->tid : ClipboardState::kControlOpener, !t));
}

}  // namespace gwes
