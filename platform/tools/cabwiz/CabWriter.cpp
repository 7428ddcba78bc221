#include "CabWriter.h"

#include <gio/gio.h>
#include <libgcab.h>

namespace cabwiz {

bool WriteCabinet(const std::vector<CabEntry>& files, bool compress, std::string* cabinet,
                  std::string* why)
{
    GError* error = nullptr;
    auto fail = [&](const char* what) {
        *why = std::string(what) + ": " + (error ? error->message : "failed");
        if (error) g_error_free(error);
        return false;
    };
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(compress ? GCAB_COMPRESSION_MSZIP : GCAB_COMPRESSION_NONE);
    bool ok = true;
    for (const auto& f : files) {
        GBytes* bytes = g_bytes_new(f.bytes.data(), f.bytes.size());
        GCabFile* file = gcab_file_new_with_bytes(f.name.c_str(), bytes);
        g_bytes_unref(bytes);
        // A fixed date keeps the cabinet the same from one build to the next.
        GDateTime* date = g_date_time_new_utc(2007, 9, 12, 0, 0, 0);
        gcab_file_set_date_time(file, date);
        g_date_time_unref(date);
        gcab_file_set_attributes(file, GCAB_FILE_ATTRIBUTE_ARCH);
        ok = gcab_folder_add_file(folder, file, FALSE, nullptr, &error);
        g_object_unref(file);
        if (!ok) break;
    }
    if (ok) ok = gcab_cabinet_add_folder(cab, folder, &error);
    GOutputStream* out = g_memory_output_stream_new_resizable();
    if (ok) ok = gcab_cabinet_write_simple(cab, out, nullptr, nullptr, nullptr, &error);
    if (ok) ok = g_output_stream_close(out, nullptr, &error);
    if (ok) {
        auto* memory = G_MEMORY_OUTPUT_STREAM(out);
        cabinet->assign(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                        g_memory_output_stream_get_data_size(memory));
    }
    g_object_unref(out);
    g_object_unref(folder);
    g_object_unref(cab);
    return ok || fail("cannot write the cabinet");
}

}  // namespace cabwiz
