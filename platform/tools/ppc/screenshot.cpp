// `ppc screenshot`: the screen as a PNG, encoded by the server.
#include "control.h"

#include <cstdio>
#include <string>

int ScreenshotCommand(control::Device& d, const std::string& file)
{
    if (control::Result r = d.settle(); !r.ok) {
        std::fprintf(stderr, "ppc: %s\n", r.error.c_str());
        return 1;
    }
    proto::Screenshot::Reply shot;
    if (!d.call(proto::Screenshot{proto::kScreenshotPng}, shot) || shot.error || shot.data.empty()) {
        std::fprintf(stderr, "ppc: the device could not take a screenshot\n");
        return 1;
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(shot.data.data(), 1, shot.data.size(), f) != shot.data.size()) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "ppc: cannot write %s\n", file.c_str());
        return 1;
    }
    std::fclose(f);
    return 0;
}
