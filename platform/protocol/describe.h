// Protocol records as one line of text, for the trace: "hwnd=0x00010020 x=12 text="Notes"". The
// same field list that encodes a record names and prints its fields; long texts and byte blocks
// are cut, so that a line stays a line.
#pragma once

#include "protocol.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace proto {

// Builds the text of a record by passing itself as the visitor to the record's fields(), which
// hands over all values in one call. Each value takes the next name from the record's fieldNames()
// and goes to the put overload for its type, so names and values pair up by order alone. A nested
// record comes back through record() one level deeper, between braces. The text gathers in out,
// and an hwnd field of the outermost record is also kept as a number.
class Describer {
public:
    std::string out;
    u32 hwnd = 0;              // the value of a field named hwnd, if the record has one
    bool hasHwnd = false;

    template <class R> void record(const R& r)
    {
        std::string_view names = R::fieldNames();
        // A nested record walks its own names. Without the restore below, the field after it, such
        // as sent after msg in Event, would get the wrong name.
        Names saved = names_;
        names_ = Names{names};
        // fields() is not const because decoding writes through it; here the values are only read.
        const_cast<R&>(r).fields(*this);
        names_ = saved;
    }

    // The comma fold runs left to right, which keeps each value in step with its name.
    template <class... T> void operator()(const T&... values) { (field(values), ...); }

private:
    // Walks "a, b, c" one name at a time.
    struct Names {
        std::string_view rest;
        std::string_view next()
        {
            // With no comma left, substr takes the whole rest as the last name, and rest becomes
            // empty.
            size_t comma = rest.find(',');
            std::string_view name = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            return name;
        }
    };
    Names names_;
    int depth_ = 0;

    template <class T> void field(const T& value)
    {
        std::string_view name = names_.next();
        // No space goes at the start or right after an opening brace: "window={left=0 top=0".
        if (!out.empty() && out.back() != '{') out += ' ';
        out.append(name);
        out += '=';
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            // At depth 0 only, so the hwnd inside a nested MessageRecord is printed but does not
            // set hasHwnd.
            if (depth_ == 0 && name == "hwnd") {
                hwnd = u32(value);
                hasHwnd = true;
            }
        }
        put(value, IsHandleName(name));
    }

    static bool IsHandleName(std::string_view name)
    {
        // Hexadecimal is chosen by the field's exact name, not its type; for a list such as
        // windows it applies to every element.
        for (std::string_view h : {"hwnd", "parent", "owner", "handle", "after", "target", "style",
                                   "exStyle", "icon", "desktop", "foreground", "focus", "capture",
                                   "active", "windows", "handles"})
            if (name == h) return true;
        return false;
    }

    void put(bool v, bool) { out += v ? "1" : "0"; }
    template <class T> requires std::is_integral_v<T> || std::is_enum_v<T>
    void put(T v, bool hex)
    {
        char buf[32];
        using U = typename WireInt<T>::type;
        if (hex) std::snprintf(buf, sizeof buf, "0x%08llx", (unsigned long long)U(v));
        else if constexpr (std::is_signed_v<T>)
            std::snprintf(buf, sizeof buf, "%lld", (long long)v);
        else std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)U(v));
        out += buf;
    }
    void put(const Text& s, bool)
    {
        constexpr size_t kMaxChars = 48;
        out += '"';
        // The limit counts UTF-16 units of the source. An escape takes up to six characters, so 48
        // units may print as 288. Line breaks are escaped too, which keeps the output on one line.
        for (size_t i = 0; i < s.size() && i < kMaxChars; ++i) {
            char16_t c = s[i];
            if (c == '"' || c == '\\') { out += '\\'; out += char(c); }
            else if (c >= 0x20 && c < 0x7F) out += char(c);
            else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            }
        }
        out += s.size() > kMaxChars ? "\"..." : "\"";
    }
    // Bytes are widened one by one, not decoded, so a non-ASCII UTF-8 character shows as several
    // escapes.
    void put(const std::string& s, bool) { put(Text(s.begin(), s.end()), false); }
    void put(const Bytes& b, bool)
    {
        out += '<' + std::to_string(b.size()) + " bytes>";
    }
    template <class T> void put(const std::vector<T>& list, bool hex)
    {
        constexpr size_t kMaxItems = 8;
        out += '[';
        for (size_t i = 0; i < list.size() && i < kMaxItems; ++i) {
            if (i) out += ' ';
            if constexpr (Record<T>) put(list[i], hex);
            else put(list[i], hex);
        }
        // A list of 10 shows its first 8 items, then " ... 10 in all".
        if (list.size() > kMaxItems) out += " ... " + std::to_string(list.size()) + " in all";
        out += ']';
    }
    template <Record T> void put(const T& r, bool)
    {
        out += '{';
        ++depth_;
        record(r);
        --depth_;
        out += '}';
    }
};

// The record's fields as "name=value ..." (empty for a record without fields).
template <class R> std::string Describe(const R& record)
{
    // Only the text is returned; a caller that also needs hwnd must use a Describer itself.
    Describer d;
    d.record(record);
    return d.out;
}

}  // namespace proto
