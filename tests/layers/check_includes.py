#!/usr/bin/env python3
"""Checks that the tree's #include lines follow its layers.

The arrows run one way:
  - the product (src/) and the device programs include only the SDK headers (platform/include)
    and their own files; the platform's programs (platform/programs/) also their shared folder,
    platform/programs/common, and the tests' device programs (the sources the tests' CMakeLists
    give ppc_add_device_program or ppc_add_device_library) also the product; the platform's
    programs and the tests' device programs may also use the system's own header-only tables
    that need no host header (DEVICE_SHARED: the registry's roots); the product uses no host
    header from a subfolder (sys/, libxml/, ...);
  - the client library (platform/coredll/) includes nothing of the server;
  - the tools (platform/tools/) speak the protocol and include no server header;
  - the server (platform/gwes/) includes nothing of the client library, the tools, the
    programs or the product, and a server module includes no other module's internals: a
    module's internals are its .cpp files, the headers named after it with a suffix
    (window_tree.h belongs to the window module) and everything in a folder named after it
    (platform/gwes/window/) other than the header named after the module; the header named
    after a module (display.h) is that module's interface, and server.h is shared by all.

  check_includes.py [--root DIR]   prints one line per include that breaks a layer; exits 1 if any
  check_includes.py --self-test    runs the check on small trees made for each rule
"""
import argparse
import os
import re
import sys
import tempfile

SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Where a quoted or bracketed include is looked for after the including file's own folder, as
# the build's include paths give them.
SEARCH_ROOTS = ("platform", "platform/include", "platform/protocol", "platform/gfx/include",
                "platform/tools/control", "platform/programs", "src", "tests")
SKIPPED_FOLDERS = {"build", ".git"}
# Header-only tables of the system's own names, free of any host header, that the device
# programs share with the host side.
DEVICE_SHARED = {"platform/registry/roots.h"}


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def sources(root):
    for top in ("platform", "src", "tests"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, kind, name):
    """The tree file an include names, or None for a header from outside the tree."""
    candidates = []
    if kind == '"':
        candidates.append(os.path.dirname(including))
    candidates.extend(SEARCH_ROOTS)
    for base in candidates:
        path = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


DEVICE_TARGET = re.compile(r"ppc_add_device_(?:program|library)\s*\(([^)]*)\)")
DEVICE_KEYWORDS = {"NAME", "DIR", "RC", "OUTPUT", "SOURCES", "LIBS", "INCLUDES"}


def device_test_sources(root):
    """The sources of the device programs and libraries the tests build, by their CMakeLists."""
    found = set()
    for folder, dirs, files in os.walk(os.path.join(root, "tests")):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        for call in DEVICE_TARGET.finditer(text):
            words = call.group(1).split()
            at = words.index("SOURCES") + 1 if "SOURCES" in words else len(words)
            while at < len(words) and words[at] not in DEVICE_KEYWORDS:
                if "$" not in words[at]:
                    path = os.path.relpath(os.path.join(folder, words[at]), root)
                    found.add(path.replace(os.sep, "/"))
                at += 1
    return found


def device_program_home(path, device_tests):
    """The folder a device program's file belongs to, or None for any other file."""
    if under(path, "platform/programs"):
        rest = path[len("platform/programs") + 1:].split("/")
        return "platform/programs/" + rest[0] if len(rest) > 1 else "platform/programs"
    if path in device_tests:
        return os.path.dirname(path)
    return None


def server_module(path):
    """The server module a file of platform/gwes belongs to, by its folder or its name."""
    rest = path[len("platform/gwes/"):]
    if "/" in rest:
        return rest.split("/")[0]
    stem = os.path.splitext(rest)[0]
    return stem.split("_")[0]


def is_server_interface(path):
    rest = path[len("platform/gwes/"):]
    if rest == "server.h":
        return True
    parts = rest.split("/")
    if len(parts) == 1:
        return "_" not in rest and rest.endswith(".h")
    return len(parts) == 2 and parts[1] == parts[0] + ".h"


def breaks(path, kind, name, target, device_tests=frozenset()):
    """Why including target (a tree file or None) from path breaks a layer, or None."""
    sdk = target is not None and under(target, "platform/include")
    if under(path, "src"):
        if target is None:
            return "the product includes a host header" if "/" in name else None
        if not sdk and not under(target, "src"):
            return "the product includes " + target + ", which is not an SDK header"
        return None
    home = device_program_home(path, device_tests)
    if home is not None:
        if target is None or sdk or under(target, home) or target in DEVICE_SHARED:
            return None
        if under(home, "platform/programs") and under(target, "platform/programs/common"):
            return None
        # A test's device program may use the product, itself a device program on the SDK alone.
        if not under(home, "platform/programs") and under(target, "src"):
            return None
        return "a device program includes " + target + ", which is not an SDK header"
    if target is None:
        return None
    if under(path, "platform/coredll") and under(target, "platform/gwes"):
        return "the client library includes the server's " + target
    if under(path, "platform/tools") and under(target, "platform/gwes"):
        return "a tool includes the server's " + target
    if under(path, "platform/gwes"):
        for other in ("platform/coredll", "platform/tools", "platform/programs", "src"):
            if under(target, other):
                return "the server includes " + target
        if under(target, "platform/gwes"):
            mine, theirs = server_module(path), server_module(target)
            if mine != theirs and not is_server_interface(target):
                return "the " + mine + " module includes the " + theirs + " module's " + target
    return None


def check(root):
    problems = []
    device_tests = device_test_sources(root)
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.group(1), m.group(2)
                why = breaks(path, kind, name, resolve(root, path, kind, name), device_tests)
                if why:
                    problems.append("%s:%d: #include %s%s%s: %s" % (
                        path, number, kind, name, '"' if kind == '"' else ">", why))
    return problems


# Each case: the files of a small tree, and the one problem the check must find (None: none).
SELF_TESTS = [
    ("the layers as they should be", {
        "platform/include/windows.h": "",
        "platform/protocol/protocol.h": "",
        "platform/gwes/server.h": '#include "protocol.h"\n',
        "platform/gwes/display.h": "",
        "platform/gwes/window_tree.h": "",
        "platform/gwes/window.cpp": '#include "server.h"\n#include "window_tree.h"\n#include "display.h"\n',
        "platform/gwes/paint/paint.h": "",
        "platform/gwes/paint/damage.h": "",
        "platform/gwes/paint/paint.cpp": '#include "damage.h"\n',
        "platform/gwes/queue.cpp": '#include "paint/paint.h"\n#include <vector>\n',
        "platform/tools/ppc/ppc.cpp": '#include "protocol/protocol.h"\n',
        "platform/programs/common/Window.h": "",
        "platform/programs/notes/notes.cpp": '#include <windows.h>\n#include "common/Window.h"\n#include "resource.h"\n',
        "platform/registry/roots.h": "",
        "platform/programs/wceload/Manifest.cpp": '#include "registry/roots.h"\n',
        "platform/programs/notes/resource.h": "",
        "src/look/Look.h": "",
        "src/look/Look.cpp": '#include <windows.h>\n#include <string>\n#include "look/Look.h"\n',
    }, None),
    ("a tool including a server header", {
        "platform/gwes/default_registry.h": "",
        "platform/tools/control/control.cpp": '#include "gwes/default_registry.h"\n',
    }, "platform/tools/control/control.cpp:1: #include \"gwes/default_registry.h\": a tool includes the server's platform/gwes/default_registry.h"),
    ("a server module including another's internal header", {
        "platform/gwes/window_tree.h": "",
        "platform/gwes/queue.cpp": '#include "window_tree.h"\n',
    }, "platform/gwes/queue.cpp:1: #include \"window_tree.h\": the queue module includes the window module's platform/gwes/window_tree.h"),
    ("a server module including a header inside another's folder", {
        "platform/gwes/paint/damage.h": "",
        "platform/gwes/timer.cpp": '#include "paint/damage.h"\n',
    }, "platform/gwes/timer.cpp:1: #include \"paint/damage.h\": the timer module includes the paint module's platform/gwes/paint/damage.h"),
    ("a server module including another's source", {
        "platform/gwes/window.cpp": "",
        "platform/gwes/queue.cpp": '#include "window.cpp"\n',
    }, "platform/gwes/queue.cpp:1: #include \"window.cpp\": the queue module includes the window module's platform/gwes/window.cpp"),
    ("the server including a client header", {
        "platform/coredll/client.h": "",
        "platform/gwes/window.cpp": '#include "coredll/client.h"\n',
    }, "platform/gwes/window.cpp:1: #include \"coredll/client.h\": the server includes platform/coredll/client.h"),
    ("the client library including a server header", {
        "platform/gwes/server.h": "",
        "platform/coredll/user/window.cpp": '#include "gwes/server.h"\n',
    }, "platform/coredll/user/window.cpp:1: #include \"gwes/server.h\": the client library includes the server's platform/gwes/server.h"),
    ("the product including the protocol", {
        "platform/protocol/protocol.h": "",
        "src/shell/Shell.cpp": '#include "protocol.h"\n',
    }, "src/shell/Shell.cpp:1: #include \"protocol.h\": the product includes platform/protocol/protocol.h, which is not an SDK header"),
    ("the product including a host header", {
        "src/shell/Shell.cpp": '#include <sys/socket.h>\n',
    }, "src/shell/Shell.cpp:1: #include <sys/socket.h>: the product includes a host header"),
    ("a device program including the client library's header", {
        "platform/coredll/client.h": "",
        "platform/programs/notes/notes.cpp": '#include "coredll/client.h"\n',
    }, "platform/programs/notes/notes.cpp:1: #include \"coredll/client.h\": a device program includes platform/coredll/client.h, which is not an SDK header"),
    ("a device program including the host's registry library", {
        "platform/registry/roots.h": "",
        "platform/registry/registry.h": '#include "roots.h"\n',
        "platform/programs/wceload/Manifest.cpp": '#include "registry/registry.h"\n',
    }, "platform/programs/wceload/Manifest.cpp:1: #include \"registry/registry.h\": a device program includes platform/registry/registry.h, which is not an SDK header"),
    ("a device program including another program's file", {
        "platform/programs/memo/Memo.h": "",
        "platform/programs/notes/notes.cpp": '#include "memo/Memo.h"\n',
    }, "platform/programs/notes/notes.cpp:1: #include \"memo/Memo.h\": a device program includes platform/programs/memo/Memo.h, which is not an SDK header"),
    ("a test's device program including the product", {
        "src/look/Look.h": "",
        "tests/product/CMakeLists.txt": "ppc_add_device_program(NAME p DIR x SOURCES p.cpp\n    LIBS dknob_code)\n",
        "tests/product/p.cpp": '#include "look/Look.h"\n#include "helper.h"\n',
        "tests/product/helper.h": "",
    }, None),
    ("a test's device program including the harness", {
        "platform/tools/harness/harness.h": "",
        "tests/platform/programs/CMakeLists.txt": "ppc_add_device_program(NAME probe DIR ../t SOURCES probe.cpp)\n",
        "tests/platform/programs/probe.cpp": '#include "tools/harness/harness.h"\n',
    }, "tests/platform/programs/probe.cpp:1: #include \"tools/harness/harness.h\": a device program includes platform/tools/harness/harness.h, which is not an SDK header"),
    ("a host test including the harness", {
        "platform/tools/harness/harness.h": "",
        "tests/platform/programs/CMakeLists.txt": "ppc_add_device_program(NAME probe DIR ../t SOURCES probe.cpp)\n",
        "tests/platform/programs/probe_test.cpp": '#include "tools/harness/harness.h"\n',
    }, None),
]


def self_test():
    failures = 0
    for title, files, expected in SELF_TESTS:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = check(root)
            wanted = [expected] if expected else []
            if found != wanted:
                failures += 1
                print("FAIL %s:\n  wanted %r\n  found  %r" % (title, wanted, found))
    print("%d of %d cases pass" % (len(SELF_TESTS) - failures, len(SELF_TESTS)))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check(os.path.abspath(args.root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
