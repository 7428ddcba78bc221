// gwes: the device server. Usage: gwes DEVICE_DIR [--virtual-time]
#include "server.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    gwes::Server server;
    gwes::g_server = &server;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--virtual-time") == 0) server.virtualTime = true;
        else if (server.deviceDir.empty()) server.deviceDir = argv[i];
        else {
            std::fprintf(stderr, "usage: gwes DEVICE_DIR [--virtual-time]\n");
            return 2;
        }
    }
    if (server.deviceDir.empty()) {
        std::fprintf(stderr, "usage: gwes DEVICE_DIR [--virtual-time]\n");
        return 2;
    }
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "gwes: %s\n", error.c_str());
        return 1;
    }
    server.run();
    return 0;
}
