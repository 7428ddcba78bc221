#include "CabReader.h"

#include "DevicePath.h"
#include "Text.h"

#include <mspack.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>

namespace wceload {

namespace {

// libmspack reaches its input and output only through these functions: the cabinet is the
// buffer named "cabinet", and each file is unpacked into the buffer named "out".
struct MemoryFile {
    std::string_view in;  // reading
    std::string* out = nullptr;
    size_t limit = 0;  // for writing: no more than the file said it holds
    size_t pos = 0;
};

struct MemorySystem {
    mspack_system sys;  // first, so that libmspack's pointer is ours
    std::string_view cabinet;
    std::string* out = nullptr;
    size_t outLimit = 0;
};

mspack_file* Open(mspack_system* self, const char* name, int mode)
{
    auto* memory = reinterpret_cast<MemorySystem*>(self);
    auto* file = new MemoryFile;
    if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(name, "cabinet") == 0) {
        file->in = memory->cabinet;
    } else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(name, "out") == 0 && memory->out) {
        file->out = memory->out;
        file->limit = memory->outLimit;
        file->out->clear();
    } else {
        delete file;
        return nullptr;
    }
    return reinterpret_cast<mspack_file*>(file);
}

void Close(mspack_file* file) { delete reinterpret_cast<MemoryFile*>(file); }

int Read(mspack_file* handle, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    if (bytes < 0 || file->out) return -1;
    size_t left = file->pos < file->in.size() ? file->in.size() - file->pos : 0;
    size_t n = std::min(left, size_t(bytes));
    std::memcpy(buffer, file->in.data() + file->pos, n);
    file->pos += n;
    return int(n);
}

int Write(mspack_file* handle, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    if (bytes < 0 || !file->out) return -1;
    if (file->out->size() + size_t(bytes) > file->limit) return -1;
    file->out->append(static_cast<const char*>(buffer), size_t(bytes));
    return bytes;
}

int Seek(mspack_file* handle, off_t offset, int mode)
{
    auto* file = reinterpret_cast<MemoryFile*>(handle);
    size_t size = file->out ? file->out->size() : file->in.size();
    long long base = mode == MSPACK_SYS_SEEK_START ? 0
                     : mode == MSPACK_SYS_SEEK_CUR ? (long long)file->pos
                     : mode == MSPACK_SYS_SEEK_END ? (long long)size
                                                   : -1;
    if (base < 0) return -1;
    long long to = base + (long long)offset;
    if (to < 0 || to > (long long)size) return -1;
    file->pos = size_t(to);
    return 0;
}

off_t Tell(mspack_file* handle) { return off_t(reinterpret_cast<MemoryFile*>(handle)->pos); }

void Message(mspack_file*, const char*, ...) {}  // the error codes say what matters
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
void Copy(void* from, void* to, size_t bytes) { std::memmove(to, from, bytes); }

std::string ErrorText(int error, const std::string& file)
{
    std::string of = file.empty() ? "" : " of " + file;
    switch (error) {
    case MSPACK_ERR_SIGNATURE: return "is not a cabinet (no MSCF signature)";
    case MSPACK_ERR_READ: return "is truncated: the data" + of + " ends early";
    case MSPACK_ERR_CHECKSUM: return "has a bad checksum in the data" + of;
    case MSPACK_ERR_DECRUNCH: return "is damaged: the compressed data" + of + " does not unpack";
    case MSPACK_ERR_WRITE: return "is damaged: the data" + of + " is longer than the file";
    case MSPACK_ERR_NOMEMORY: return "needs more memory than there is to unpack";
    case MSPACK_ERR_DATAFORMAT:
    default: return "is damaged: its headers do not describe a valid cabinet";
    }
}

// Why a name stored in the cabinet is not a plain file name, or empty when it is one.
std::string NameProblem(const std::u16string& name)
{
    if (IsPlainFileName(name)) return "";
    bool climbs = false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = name.size();
        if (name.compare(start, end - start, u"..") == 0) climbs = true;
        start = end + 1;
    }
    if (climbs) return "climbs out of its folder with '..'";
    if (!name.empty() && (name[0] == u'\\' || name[0] == u'/')) return "is an absolute path";
    if (name.size() >= 2 && name[1] == u':') return "is a host path with a drive";
    if (name.find_first_of(u"\\/") != std::u16string::npos) return "names a folder";
    return "is not a usable file name";
}

}  // namespace

bool ReadCabinet(std::string_view cabinet, std::vector<CabinetFile>* files, std::string* why,
                 const CabinetLimits& limits)
{
    files->clear();
    if (cabinet.substr(0, 4) != "MSCF") {
        *why = "is not a cabinet (no MSCF signature)";
        return false;
    }
    MemorySystem memory{};
    memory.sys = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
    memory.cabinet = cabinet;

    mscab_decompressor* cabd = mspack_create_cab_decompressor(&memory.sys);
    if (!cabd) {
        *why = "cannot be read: the cabinet reader did not start";
        return false;
    }
    struct Closer {
        mscab_decompressor* cabd;
        mscabd_cabinet* cab = nullptr;
        ~Closer()
        {
            if (cab) cabd->close(cabd, cab);
            mspack_destroy_cab_decompressor(cabd);
        }
    } closer{cabd};

    // Damage is an error, never something to work around.
    cabd->set_param(cabd, MSCABD_PARAM_SALVAGE, 0);
    cabd->set_param(cabd, MSCABD_PARAM_FIXMSZIP, 0);
    mscabd_cabinet* cab = cabd->open(cabd, const_cast<char*>("cabinet"));
    if (!cab) {
        *why = ErrorText(cabd->last_error(cabd), "");
        return false;
    }
    closer.cab = cab;
    if (cab->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB) || cab->next || cab->prevcab ||
        cab->nextcab) {
        *why = "is one of a set of cabinets; a package must be one cabinet";
        return false;
    }
    if (cab->base_offset != 0) {
        *why = "does not start with its cabinet header";
        return false;
    }
    for (mscabd_folder* folder = cab->folders; folder; folder = folder->next) {
        int type = folder->comp_type & 0x0F;
        if (type != MSCAB_COMP_NONE && type != MSCAB_COMP_MSZIP && type != MSCAB_COMP_LZX) {
            *why = "uses Quantum compression, which the installer does not read (stored, MSZIP "
                   "or LZX)";
            return false;
        }
    }

    // Everything is checked before anything is unpacked: names, count and the declared sizes,
    // so that a small cabinet cannot make the installer unpack more than a package may hold.
    size_t count = 0;
    unsigned long long total = 0;
    std::map<std::u16string, bool> seen;
    for (mscabd_file* f = cab->files; f; f = f->next) {
        if (++count > limits.maxFiles) {
            *why = "holds more than " + std::to_string(limits.maxFiles) + " files";
            return false;
        }
        std::string raw = f->filename ? f->filename : "";
        auto name = DecodeUtf8(raw);
        if (!name) {
            *why = "holds a file name that is not UTF-8 text";
            return false;
        }
        std::string problem = NameProblem(*name);
        if (!problem.empty()) {
            *why = "holds the name '" + raw + "', which " + problem;
            return false;
        }
        if (!seen.emplace(Folded(*name), true).second) {
            *why = "holds two files named '" + raw + "'";
            return false;
        }
        total += f->length;
        if (total > limits.maxUnpackedBytes) {
            *why = "would unpack to more than " + std::to_string(limits.maxUnpackedBytes >> 20) +
                   " MB, more than a package may hold";
            return false;
        }
    }

    for (mscabd_file* f = cab->files; f; f = f->next) {
        CabinetFile file;
        file.name = *DecodeUtf8(f->filename);
        file.bytes.reserve(f->length);
        memory.out = &file.bytes;
        memory.outLimit = f->length;
        int error = cabd->extract(cabd, f, const_cast<char*>("out"));
        memory.out = nullptr;
        if (error != MSPACK_ERR_OK) {
            *why = ErrorText(error, f->filename);
            files->clear();
            return false;
        }
        if (file.bytes.size() != f->length) {
            *why = "is truncated: " + std::string(f->filename) + " ends early";
            files->clear();
            return false;
        }
        files->push_back(std::move(file));
    }
    return true;
}

}  // namespace wceload
