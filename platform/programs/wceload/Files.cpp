// The text helpers that go through the device's file calls, apart from the others so that
// those build without the device.
#include "InstallRecord.h"
#include "Text.h"

namespace wceload {

std::optional<std::string> ReadWholeFile(const std::u16string& path, size_t limit)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
        if (bytes.size() > limit) {
            SetLastError(223);  // ERROR_FILE_TOO_LARGE
            ok = false;
            break;
        }
    }
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        return std::nullopt;
    }
    return bytes;
}

bool WriteWholeFile(const std::u16string& path, std::string_view bytes)
{
    std::u16string temporary = path + u".new";
    DeleteFileW(temporary.c_str());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (ok) {
        // MoveFileW does not replace: the old file goes first. A reader that finds only the
        // temporary takes it (see ReadRecord).
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
            !DeleteFileW(path.c_str()))
            ok = false;
        else if (!MoveFileW(temporary.c_str(), path.c_str()))
            ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        SetLastError(error);
    }
    return ok;
}

// ---- the installer's records

namespace {

constexpr size_t kMaxRecordBytes = 4 * 1024 * 1024;

}  // namespace

RecordState ReadRecord(const std::u16string& packageName, InstallRecord* record, std::string* why)
{
    *record = InstallRecord{};
    std::u16string path = RecordPath(packageName);
    auto bytes = ReadWholeFile(path, kMaxRecordBytes);
    if (!bytes) {
        // A replacement interrupted between removing the old file and renaming the new one.
        bytes = ReadWholeFile(path + u".new", kMaxRecordBytes);
        if (!bytes) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return RecordState::Missing;
            *why = "cannot read " + Narrow(path) + " (error " + std::to_string(error) + ")";
            return RecordState::Damaged;
        }
    }
    return ParseRecord(*bytes, packageName, path, record, why);
}

bool WriteRecord(const InstallRecord& record)
{
    return WriteWholeFile(RecordPath(record.name), FormatRecord(record));
}

void RemoveRecord(const std::u16string& packageName)
{
    std::u16string path = RecordPath(packageName);
    DeleteFileW(path.c_str());
    DeleteFileW((path + u".new").c_str());
}

}  // namespace wceload
