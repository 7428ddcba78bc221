// The clipboard's state: who has it open, the window that owns what it holds, and the data of
// each format. Only the clipboard module changes it; others ask through these operations.
#pragma once

#include "protocol.h"

#include <map>

namespace gwes {

class ClipboardState {
public:
    // Control clients act on the clipboard as one opener.
    static constexpr proto::u32 kControlOpener = 0xFFFFFFFF;

    // Carries out one request for the opener (a thread's id, or kControlOpener); a control
    // client (control) may read the clipboard without opening it.
    proto::Clipboard::Reply apply(proto::Clipboard& req, proto::u32 opener, bool control);
    // A thread ended: the clipboard it held open closes.
    void threadEnded(proto::u32 tid);
    proto::u32 owner() const { return owner_; }
    void ownerDestroyed() { owner_ = 0; }

private:
    proto::u32 owner_ = 0, openTid_ = 0, openWindow_ = 0;
    std::map<proto::u32, proto::Bytes> data_;
};

}  // namespace gwes
