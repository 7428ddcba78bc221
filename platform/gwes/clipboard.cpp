// The clipboard: one opener at a time, an owner, and the data of each format.
#include "server.h"

namespace gwes {

void Server::onClipboard(Connection* c, Clipboard& req)
{
    Clipboard::Reply r;
    Thread* t = caller(c);
    u32 tid = t ? t->tid : 0xFFFFFFFF;   // control clients act as one opener
    // Everything but looking at the formats needs the clipboard open by the calling thread; a
    // control client may read it without opening it.
    bool open = clipboardOpenTid == tid;
    switch (req.action) {
    case ClipAction::Open:
        if (clipboardOpenTid && !open) r.error = kErrAccessDenied;
        else {
            clipboardOpenTid = tid;
            clipboardOpenWindow = req.hwnd;
        }
        break;
    case ClipAction::Close:
        if (!open) r.error = kErrClipboardNotOpen;
        else clipboardOpenTid = 0;
        break;
    case ClipAction::Empty:
        // The window that opened the clipboard becomes its owner.
        if (!open) r.error = kErrClipboardNotOpen;
        else { clipboard.clear(); clipboardOwner = clipboardOpenWindow; }
        break;
    case ClipAction::Set:
        if (!open) r.error = kErrClipboardNotOpen;
        else if (req.data.size() > (8u << 20)) r.error = kErrNotEnoughMemory;
        else clipboard[req.format] = std::move(req.data);
        break;
    case ClipAction::Get: {
        // CE converts no format into another: CF_TEXT is there only when someone set it.
        auto it = clipboard.find(req.format);
        if (!open && t) r.error = kErrClipboardNotOpen;
        else if (it == clipboard.end()) r.error = kErrFileNotFound;
        else r.data = it->second;
        break;
    }
    case ClipAction::Enumerate:
    case ClipAction::Formats:
        if (req.action == ClipAction::Enumerate && !open) {
            r.error = kErrClipboardNotOpen;
            break;
        }
        for (auto& [f, d] : clipboard) r.formats.push_back(f);
        break;
    default:
        r.error = kErrInvalidParameter;
    }
    reply(c, r);
}

}  // namespace gwes
