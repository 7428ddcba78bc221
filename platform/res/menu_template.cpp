#include "res/menu_template.h"

#include "res/reader.h"

namespace res {

namespace {

constexpr uint16_t kExPopup = 0x01;
constexpr uint16_t kExLast = 0x80;

class MenuParser {
public:
    MenuParser(std::span<const uint8_t> data, std::string* error) : m_reader(data), m_error(error)
    {}

    std::optional<Menu> Parse()
    {
        Menu menu;
        uint16_t version, offset;
        bool ok;
        if (!m_reader.U16(version) || !m_reader.U16(offset)) {
            ok = Fail("truncated menu header");
        } else if (version == 0) {
            ok = m_reader.Skip(offset) ? Items(menu.items, 1) : Fail("menu items start past the end");
        } else if (version == 1) {
            size_t itemsAt = m_reader.Pos() + offset;
            menu.extended = true;
            ok = offset >= 4 && m_reader.U32(menu.helpId) && m_reader.Skip(itemsAt - m_reader.Pos())
                     ? ExItems(menu.items, 1)
                     : Fail("bad extended menu header");
        } else {
            ok = Fail("unknown menu template version " + std::to_string(version));
        }
        if (!ok)
            return std::nullopt;
        return menu;
    }

private:
    bool Fail(std::string message)
    {
        if (m_error && !m_failed)
            *m_error = std::move(message);
        m_failed = true;
        return false;
    }

    bool Count(int depth)
    {
        if (depth > kMaxMenuDepth)
            return Fail("menu nested too deeply");
        if (++m_count > kMaxMenuItems)
            return Fail("too many menu items");
        return true;
    }

    bool Items(std::vector<MenuItem>& out, int depth)
    {
        for (;;) {
            if (!Count(depth))
                return false;
            MenuItem item;
            uint16_t flags;
            if (!m_reader.U16(flags))
                return Fail("truncated menu item");
            bool popup = (flags & kMenuPopup) != 0;
            uint16_t id = 0;
            if (!popup && !m_reader.U16(id))
                return Fail("truncated menu item");
            if (!m_reader.String(item.text, kMaxMenuText))
                return Fail("unterminated menu item text");
            item.flags = flags & ~uint32_t{kMenuEnd};
            item.id = id;
            if (!popup && id == 0 && item.text.empty() && (flags & ~uint32_t{kMenuEnd}) == 0)
                item.flags |= kMenuSeparator;
            if (popup && !Items(item.children, depth + 1))
                return false;
            out.push_back(std::move(item));
            if (flags & kMenuEnd)
                return true;
        }
    }

    bool ExItems(std::vector<MenuItem>& out, int depth)
    {
        for (;;) {
            if (!Count(depth))
                return false;
            MenuItem item;
            uint32_t type, state;
            uint16_t resInfo;
            if (!m_reader.Align(4) || !m_reader.U32(type) || !m_reader.U32(state) ||
                !m_reader.U32(item.id) || !m_reader.U16(resInfo))
                return Fail("truncated extended menu item");
            if (!m_reader.String(item.text, kMaxMenuText))
                return Fail("unterminated menu item text");
            bool popup = (resInfo & kExPopup) != 0;
            item.flags = (type | state) & ~uint32_t{kMenuPopup};
            if (popup) {
                item.flags |= kMenuPopup;
                if (!m_reader.Align(4) || !m_reader.U32(item.helpId))
                    return Fail("truncated extended popup");
                if (!ExItems(item.children, depth + 1))
                    return false;
            }
            out.push_back(std::move(item));
            if (resInfo & kExLast)
                return true;
        }
    }

    Reader m_reader;
    std::string* m_error;
    bool m_failed = false;
    size_t m_count = 0;
};

}  // namespace

std::optional<Menu> ParseMenu(std::span<const uint8_t> data, std::string* error)
{
    return MenuParser(data, error).Parse();
}

}  // namespace res
