// Little-endian binary encoding of protocol records. Every record lists its fields once, in a
// fields(v) member, and the same list drives encoding, decoding and bounds checking. Decoding never
// trusts a length: a short, oversized or inconsistent record makes the reader fail, never overrun.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace proto {

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using i32 = int32_t;
using u64 = uint64_t;
using i64 = int64_t;
using Text = std::u16string;
using Bytes = std::vector<uint8_t>;

constexpr u32 kMaxPacket = 16u << 20;   // a request or reply larger than this is refused
constexpr u32 kMaxItems = 1u << 16;     // elements of a list in one record

// The unsigned integer type with T's width, for integers and enums alike.
template <class T, bool = std::is_enum_v<T>> struct WireInt { using type = std::make_unsigned_t<T>; };
template <class T> struct WireInt<T, true> {
    using type = std::make_unsigned_t<std::underlying_type_t<T>>;
};

template <class T>
concept Record = requires(T t, int& v) { t.fields(v); };

class Writer {
public:
    std::vector<uint8_t> out;

    template <class... T> void operator()(const T&... values) { (put(values), ...); }

    void put(bool v) { put(static_cast<u8>(v)); }
    template <class T> requires std::is_integral_v<T> || std::is_enum_v<T>
    void put(T v)
    {
        using U = typename WireInt<T>::type;
        U u = static_cast<U>(v);
        for (size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void put(const Text& s)
    {
        put(static_cast<u32>(s.size()));
        for (char16_t c : s) put(static_cast<u16>(c));
    }
    void put(const std::string& s)
    {
        put(static_cast<u32>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void put(const Bytes& b)
    {
        put(static_cast<u32>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    template <class T> void put(const std::vector<T>& list)
    {
        put(static_cast<u32>(list.size()));
        for (const T& item : list) put(item);
    }
    template <Record T> void put(const T& record) { const_cast<T&>(record).fields(*this); }
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }

    template <class... T> void operator()(T&... values) { (get(values), ...); }

    void get(bool& v) { u8 b = 0; get(b); v = b != 0; }
    template <class T> requires std::is_integral_v<T> || std::is_enum_v<T>
    void get(T& v)
    {
        using U = typename WireInt<T>::type;
        if (!need(sizeof(U))) { v = T{}; return; }
        U u = 0;
        for (size_t i = 0; i < sizeof(U); ++i) u |= static_cast<U>(static_cast<U>(p_[i]) << (8 * i));
        p_ += sizeof(U);
        v = static_cast<T>(u);
    }
    void get(Text& s)
    {
        u32 n = 0;
        get(n);
        if (!need(size_t(n) * 2)) { s.clear(); return; }
        s.resize(n);
        for (u32 i = 0; i < n; ++i) s[i] = char16_t(p_[2 * i] | (p_[2 * i + 1] << 8));
        p_ += size_t(n) * 2;
    }
    void get(std::string& s)
    {
        u32 n = 0;
        get(n);
        if (!need(n)) { s.clear(); return; }
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
    }
    void get(Bytes& b)
    {
        u32 n = 0;
        get(n);
        if (!need(n)) { b.clear(); return; }
        b.assign(p_, p_ + n);
        p_ += n;
    }
    template <class T> void get(std::vector<T>& list)
    {
        u32 n = 0;
        get(n);
        list.clear();
        if (!ok_ || n > kMaxItems || n > size_t(end_ - p_)) { ok_ = false; return; }
        list.resize(n);
        for (T& item : list) {
            get(item);
            if (!ok_) return;
        }
    }
    template <Record T> void get(T& record) { record.fields(*this); }

private:
    bool need(size_t n)
    {
        if (!ok_ || size_t(end_ - p_) < n) { ok_ = false; p_ = end_; return false; }
        return true;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

template <class T> std::vector<uint8_t> Encode(const T& record)
{
    Writer w;
    w.put(record);
    return std::move(w.out);
}

// Decodes a whole record; trailing bytes are as wrong as missing ones.
template <class T> bool Decode(const uint8_t* data, size_t size, T& record)
{
    Reader r(data, size);
    r.get(record);
    return r.ok() && r.atEnd();
}

}  // namespace proto
