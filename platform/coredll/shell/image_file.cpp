// Finding a device image's embedded resources in its ELF file, and numbering its icon groups.
#include "shell/image_file.h"

#include "base/text.h"
#include "res/resource_file.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace coredll {

namespace {

constexpr std::string_view kBeginPrefix = "ppc_res_";
constexpr std::string_view kBeginSuffix = "_begin";
constexpr std::string_view kEndSuffix = "_end";
constexpr unsigned kMaxSections = 65535;

template <class T> bool ReadStruct(ReadAt read, void* ctx, uint64_t offset, T& out)
{
    return read(ctx, offset, sizeof(T), reinterpret_cast<uint8_t*>(&out));
}

bool InFile(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

std::string_view NameAt(const std::vector<uint8_t>& strings, uint32_t offset)
{
    if (offset >= strings.size()) return {};
    auto* p = reinterpret_cast<const char*>(strings.data()) + offset;
    size_t n = strnlen(p, strings.size() - offset);
    if (offset + n == strings.size()) return {};   // unterminated
    return {p, n};
}

struct Memory {
    std::span<const uint8_t> bytes;
};

bool ReadMemory(void* context, uint64_t offset, size_t size, uint8_t* out)
{
    std::span<const uint8_t> bytes = static_cast<Memory*>(context)->bytes;
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, size);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> FindEmbeddedResources(ReadAt read, void* ctx,
                                                          uint64_t fileSize)
{
    Elf64_Ehdr eh{};
    if (!ReadStruct(read, ctx, 0, eh)) return std::nullopt;
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shnum == 0 || eh.e_shnum > kMaxSections)
        return std::nullopt;
    uint64_t tableBytes = uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr);
    if (!InFile(eh.e_shoff, tableBytes, fileSize)) return std::nullopt;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!read(ctx, eh.e_shoff, tableBytes, reinterpret_cast<uint8_t*>(sections.data())))
        return std::nullopt;

    auto readTable = [&](const Elf64_Shdr& s, std::vector<uint8_t>& out) {
        if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxImageTable ||
            !InFile(s.sh_offset, s.sh_size, fileSize))
            return false;
        out.resize(s.sh_size);
        return s.sh_size == 0 || read(ctx, s.sh_offset, s.sh_size, out.data());
    };

    for (const Elf64_Shdr& symtab : sections) {
        if (symtab.sh_type != SHT_SYMTAB || symtab.sh_entsize != sizeof(Elf64_Sym) ||
            symtab.sh_link >= sections.size())
            continue;
        std::vector<uint8_t> symbols, strings;
        if (!readTable(symtab, symbols) || !readTable(sections[symtab.sh_link], strings)) continue;
        size_t count = symbols.size() / sizeof(Elf64_Sym);
        auto symbolAt = [&](size_t i) {
            Elf64_Sym s;
            std::memcpy(&s, symbols.data() + i * sizeof(Elf64_Sym), sizeof s);
            return s;
        };
        for (size_t i = 0; i < count; ++i) {
            Elf64_Sym begin = symbolAt(i);
            std::string_view name = NameAt(strings, begin.st_name);
            if (!name.starts_with(kBeginPrefix) || !name.ends_with(kBeginSuffix)) continue;
            std::string endName(name.substr(0, name.size() - kBeginSuffix.size()));
            endName += kEndSuffix;
            for (size_t j = 0; j < count; ++j) {
                Elf64_Sym end = symbolAt(j);
                if (NameAt(strings, end.st_name) != endName) continue;
                uint16_t index = begin.st_shndx;
                if (index != end.st_shndx || index == SHN_UNDEF || index >= sections.size() ||
                    end.st_value < begin.st_value)
                    return std::nullopt;
                const Elf64_Shdr& s = sections[index];
                uint64_t size = end.st_value - begin.st_value;
                if (s.sh_type == SHT_NOBITS || begin.st_value < s.sh_addr ||
                    end.st_value - s.sh_addr > s.sh_size || size > kMaxImageResources)
                    return std::nullopt;
                uint64_t offset = s.sh_offset + (begin.st_value - s.sh_addr);
                if (!InFile(offset, size, fileSize)) return std::nullopt;
                std::vector<uint8_t> bytes(size);
                if (size && !read(ctx, offset, size, bytes.data())) return std::nullopt;
                return bytes;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> FindEmbeddedResources(std::span<const uint8_t> file)
{
    Memory memory{file};
    return FindEmbeddedResources(ReadMemory, &memory, file.size());
}

std::vector<res::ResId> IconGroups(std::span<const uint8_t> resources)
{
    std::vector<res::ResId> groups;
    auto file = res::ResourceFile::Parse(resources);
    if (!file) return groups;
    for (const res::Entry& e : file->Entries()) {
        if (!e.type.isOrdinal || e.type.ordinal != res::kGroupIcon) continue;
        if (std::none_of(groups.begin(), groups.end(), [&](const res::ResId& g) {
                return g.Matches(e.name);
            }))
            groups.push_back(e.name);
    }
    std::sort(groups.begin(), groups.end(), [](const res::ResId& a, const res::ResId& b) {
        if (a.isOrdinal != b.isOrdinal) return !a.isOrdinal;   // names first
        if (a.isOrdinal) return a.ordinal < b.ordinal;
        return base::CompareNoCase(a.name, b.name) < 0;
    });
    return groups;
}

}  // namespace coredll
