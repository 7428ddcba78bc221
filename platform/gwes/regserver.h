// The registry's state: the store the registry requests work on, the file it lives in and when
// it was last saved there. Only the registry module changes it.
#pragma once

#include "registry/registry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gwes {

class RegistryState {
public:
    reg::Registry& store() { return *store_; }
    const reg::Registry& store() const { return *store_; }

    // Loads the registry from path (which later saves write). Without a readable file the device
    // starts as a new one does, from its default registry; a file that could not be moved aside
    // is never overwritten. False, and error, when the file did not load; defaultError when the
    // default registry does not parse.
    bool load(const std::string& path, std::string& error, std::string& defaultError);
    // Saves after changes when the save schedule lets it, or at once when forced. False, and
    // error, when a save failed.
    bool save(bool force, int64_t wallMs, std::string& error);
    // Wall ms until a save of the changes is due; -1 while nothing changed.
    int64_t saveDue(int64_t wallMs) const;
    // The registry as REGEDIT4 text, made again only after a change, so that the pages of one
    // export are cut from one text; dropExport lets it go once its last page is out.
    const std::string& exportText();
    void dropExport();

private:
    std::unique_ptr<reg::Registry> store_ = std::make_unique<reg::Registry>();
    std::string path_;
    bool readOnly_ = false;
    reg::SaveSchedule schedule_;
    std::string exportText_;
    uint64_t exportChanges_ = 0;
    bool exportMade_ = false;
};

}  // namespace gwes
