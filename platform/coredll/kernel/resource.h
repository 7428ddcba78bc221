// The module resource table of the client library, for the other areas (user: menus, dialogs,
// icons; gdi: bitmaps). Not an SDK header.
//
// Every device executable and library built with ppc_add_resources registers its embedded
// .res image from a static constructor, keyed by its module handle (the address of its
// __dso_handle, which is also its HINSTANCE). Module handle NULL means the main executable.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "res/dialog_template.h"
#include "res/menu_template.h"
#include "res/resource_file.h"

namespace coredll {

// The startup code names the executable's module; until it does, MainModule() is the module
// registered from inside the main executable, if any.
void SetMainModule(void* module);
void* MainModule();

// The parsed resources of a module (NULL: the main executable), or null when it has none.
const res::ResourceFile* ModuleResources(HMODULE module);

// A resource name or type as the API takes it: MAKEINTRESOURCE ordinal, "#123", or a name.
res::ResId ResIdFromName(LPCWSTR name);

// The data of a resource. On failure sets the last error as FindResourceW does and returns
// nothing.
std::optional<std::span<const uint8_t>> FindResourceData(HMODULE module, LPCWSTR name,
                                                         LPCWSTR type);

// Menu and dialog templates from a module's resources; on failure the last error is set
// (ERROR_INVALID_DATA for a template that does not parse).
std::optional<res::Menu> LoadMenuTemplate(HMODULE module, LPCWSTR name);
std::optional<res::Dialog> LoadDialogTemplate(HMODULE module, LPCWSTR name);

// Templates handed over in memory (DialogBoxIndirectParamW, LoadMenuIndirectW). A template
// that lies inside a registered resource is read within that resource's bounds; any other is
// the caller's memory, read as far as its own structure says (at most kMaxInMemoryTemplate
// bytes), as the platform does.
constexpr size_t kMaxInMemoryTemplate = 1 << 20;
std::optional<res::Dialog> ParseDialogTemplate(const void* tmpl);
std::optional<res::Menu> ParseMenuTemplate(const void* tmpl);

}  // namespace coredll
