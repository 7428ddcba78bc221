// The in-memory semantics of the registry store.
#include "registry/registry.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reg;

namespace {

// Drives the store directly, without files: keys are created and opened by path, values set,
// queried, listed and deleted through the returned ids, and the status codes checked. An id of 0
// means that no key was returned, and an optional status says why. The fixture gives each test an
// empty registry, while root ids come from a static call and hold for any registry. Only the last
// test goes through the text form, to load more than the cap allows.
std::vector<uint8_t> Sz(std::u16string_view s)
{
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Copies the span into a vector, as a span has no == that EXPECT_EQ could use.
std::vector<uint8_t> Bytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

class RegistryTest : public testing::Test {
protected:
    Registry reg;
    KeyId hklm = Registry::RootId(Root::LocalMachine);
};

// Names are matched without regard to case, beyond ASCII as well, but stored as first given. Later
// calls with another spelling find the same key or value and do not rename it.
TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    const std::u16string buk = u"\u0411\u0443\u043A\u0432\u0430";  // Cyrillic, mixed case below
    bool created = false;
    KeyId app = reg.Create(hklm, u"Software\\Velmora\\" + buk, &created);
    ASSERT_NE(app, 0u);
    EXPECT_TRUE(created);
    EXPECT_EQ(reg.Open(hklm, u"SOFTWARE\\velmora\\\u0431\u0423\u041A\u0412\u0410"), app);
    // The flag is still true from the first call, so Create has to write false for an existing key
    // and not just leave the flag alone.
    EXPECT_EQ(reg.Create(hklm, u"software\\VELMORA\\" + base::ToLower(buk), &created), app);
    EXPECT_FALSE(created);
    EXPECT_EQ(reg.PathOf(app), u"HKEY_LOCAL_MACHINE\\Software\\Velmora\\" + buk);

    ASSERT_EQ(reg.SetValue(app, u"WindowTitle", kRegSz, Sz(u"one")), RegStatus::Ok);
    ASSERT_EQ(reg.SetValue(app, u"WINDOWTITLE", kRegSz, Sz(u"two")), RegStatus::Ok);
    ValueView v;
    ASSERT_EQ(reg.QueryValue(app, u"windowtitle", &v), RegStatus::Ok);
    EXPECT_EQ(Bytes(v.data), Sz(u"two"));
    // The second SetValue replaced the data but not the name, and the count below shows that it
    // added no second value.
    EXPECT_EQ(v.name, u"WindowTitle");
    KeyInfo info;
    ASSERT_EQ(reg.QueryInfo(app, &info), RegStatus::Ok);
    EXPECT_EQ(info.values, 1u);

    // Separators: empty components are ignored, an empty path is the key itself.
    EXPECT_EQ(reg.Open(hklm, u"Software\\\\Velmora\\\u0411\u0443\u043A\u0432\u0430\\"), app);
    // An empty path also works from a key other than a root, which lets callers reopen a key they
    // hold just an id for.
    EXPECT_EQ(reg.Open(app, u""), app);
    EXPECT_EQ(reg.Create(app, u"", &created), app);
    EXPECT_FALSE(created);

    // Left without a value on purpose: Open has to fill it in when it fails.
    RegStatus why;
    EXPECT_EQ(reg.Open(hklm, u"Software\\Missing", &why), 0u);
    EXPECT_EQ(why, RegStatus::NotFound);
    EXPECT_EQ(reg.QueryValue(app, u"Missing", &v), RegStatus::NotFound);
}

// The store does not interpret data by type, so a string of odd length or a two-byte dword comes
// back as it was given.
TEST_F(RegistryTest, KeepsTypeAndBytesExactly)
{
    struct Case {
        uint32_t type;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {kRegSz, Sz(u"plain")},
        {kRegSz, {'a', 0, 'b', 0}},     // no terminator
        {kRegSz, {'a', 0, 'b'}},        // odd length
        {kRegSz, {}},
        {kRegDword, {0x2a, 0, 0, 0}},
        {kRegDword, {1, 2}},            // short dword kept as given
        {kRegBinary, {0, 0xff, 0x80}},
        {kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {0x12345678, {9, 8, 7}},
        {kRegNone, {}},
    };
    KeyId key = reg.Create(hklm, u"Types");
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::u16string name = u"v" + std::u16string(1, char16_t(u'a' + i));
        ASSERT_EQ(reg.SetValue(key, name, cases[i].type, cases[i].data), RegStatus::Ok);
    }
    // Reads start only after the last write, so a value disturbed by a later one would show. The
    // names are va to vj when set and VA to VJ when queried.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        std::u16string name = u"V" + std::u16string(1, char16_t(u'A' + i));
        ValueView v;
        ASSERT_EQ(reg.QueryValue(key, name, &v), RegStatus::Ok);
        EXPECT_EQ(v.type, cases[i].type);
        EXPECT_EQ(Bytes(v.data), cases[i].data);  // data.size() is what ERROR_MORE_DATA reports
    }
}

// An id belongs to one key's lifetime, not to its path. Once the key is gone the id reports
// KeyDeleted, which callers can tell from NotFound, and it never comes to mean a later key.
TEST_F(RegistryTest, DeletingAKeyDeletesItsSubtreeAndKillsItsIds)
{
    KeyId a = reg.Create(hklm, u"A");
    KeyId b = reg.Create(hklm, u"A\\B");
    KeyId c = reg.Create(hklm, u"A\\B\\C");
    KeyId d = reg.Create(hklm, u"D");
    ASSERT_EQ(reg.SetValue(c, u"x", kRegDword, std::vector<uint8_t>{1, 0, 0, 0}), RegStatus::Ok);

    ASSERT_EQ(reg.DeleteKey(hklm, u"a"), RegStatus::Ok);
    // Only A was named in the call; B and C die with it, although C still held a value.
    for (KeyId dead : {a, b, c}) {
        EXPECT_FALSE(reg.Alive(dead));
        ValueView v;
        EXPECT_EQ(reg.QueryValue(dead, u"x", &v), RegStatus::KeyDeleted);
        EXPECT_EQ(reg.SetValue(dead, u"x", kRegNone, {}), RegStatus::KeyDeleted);
        // Creating below a dead key fails and does not bring its parents back.
        EXPECT_EQ(reg.Create(dead, u"again"), 0u);
    }
    EXPECT_TRUE(reg.Alive(d));
    EXPECT_EQ(reg.Open(hklm, u"A\\B"), 0u);

    // A key of the same name is a new key; old ids stay dead.
    KeyId a2 = reg.Create(hklm, u"A\\B");
    EXPECT_NE(a2, b);
    EXPECT_FALSE(reg.Alive(b));
    // The new A\B starts empty: the old C is not attached to it again.
    EXPECT_EQ(reg.Open(hklm, u"A\\B\\C"), 0u);

    EXPECT_EQ(reg.DeleteKey(hklm, u"nothing"), RegStatus::NotFound);
    EXPECT_EQ(reg.DeleteKey(hklm, u""), RegStatus::AccessDenied);  // a root stays
    EXPECT_EQ(reg.DeleteKey(a2, u""), RegStatus::Ok);               // a key may delete itself
    EXPECT_FALSE(reg.Alive(a2));
    EXPECT_TRUE(reg.Alive(hklm));
}

// Keys are listed by name and values by when they were first set, whatever order the keys were
// created in.
TEST_F(RegistryTest, EnumeratesKeysSortedAndValuesInOrderSet)
{
    KeyId key = reg.Create(hklm, u"E");
    for (auto name : {u"beta", u"Gamma", u"ALPHA", u"delta_long_name"})
        reg.Create(key, name);
    // The parentheses make this a count of zero bytes: seven for middle and one for each of the
    // others. Middle has both the longest name and the most data, so the maxima checked at the end
    // are right only if its deletion is taken into account.
    for (auto name : {u"z", u"a", u"middle", u"q"})
        reg.SetValue(key, name, kRegBinary, std::vector<uint8_t>(name[0] == u'm' ? 7 : 1));
    ASSERT_EQ(reg.DeleteValue(key, u"MIDDLE"), RegStatus::Ok);
    EXPECT_EQ(reg.DeleteValue(key, u"middle"), RegStatus::NotFound);
    reg.SetValue(key, u"z", kRegBinary, {});  // resetting keeps the position

    std::vector<std::u16string> keys, values;
    std::u16string_view name;
    for (uint32_t i = 0; reg.EnumKey(key, i, &name) == RegStatus::Ok; ++i)
        keys.emplace_back(name);
    ValueView v;
    for (uint32_t i = 0; reg.EnumValue(key, i, &v) == RegStatus::Ok; ++i)
        values.emplace_back(v.name);
    // Sorting ignores case. By plain character codes Gamma would come before beta.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"ALPHA", u"beta", u"delta_long_name", u"Gamma"}));
    EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a", u"q"}));
    // Four keys have indexes 0 to 3, so 4 is the first past the end. The listing loops above stop
    // on this status.
    EXPECT_EQ(reg.EnumKey(key, 4, &name), RegStatus::NoMoreItems);
    EXPECT_EQ(reg.EnumValue(key, 3, &v), RegStatus::NoMoreItems);
    // Deleting middle moved q from position 2 to 2 less one place of the remaining list, so a
    // lookup by name must follow the move.
    ASSERT_EQ(reg.QueryValue(key, u"q", &v), RegStatus::Ok);  // the index survived the delete
    EXPECT_EQ(v.name, u"q");

    KeyInfo info;
    ASSERT_EQ(reg.QueryInfo(key, &info), RegStatus::Ok);
    EXPECT_EQ(info.subkeys, 4u);
    // That is delta_long_name, counted in characters and without a terminator.
    EXPECT_EQ(info.maxSubkeyNameLength, 15u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLength, 1u);
    // z is now empty and middle is gone, which leaves the single bytes of a and q.
    EXPECT_EQ(info.maxValueSize, 1u);
}

// Each limit is tried from both sides: 255 characters pass for a key name and 256 do not, 16383
// pass for a value name and 16384 do not.
TEST_F(RegistryTest, RefusesNamesAndDataBeyondTheLimits)
{
    std::u16string key255(255, u'k'), key256(256, u'k');
    std::u16string value16383(16383, u'v'), value16384(16384, u'v');
    std::vector<uint8_t> mib(kMaxValueSize), tooBig(kMaxValueSize + 1);

    RegStatus why;
    EXPECT_NE(reg.Create(hklm, key255), 0u);
    // The first component is fine and only the second is too long, so the whole path has to be
    // checked before any key is made.
    EXPECT_EQ(reg.Create(hklm, u"New\\" + key256, nullptr, &why), 0u);
    EXPECT_EQ(why, RegStatus::InvalidParameter);
    EXPECT_EQ(reg.Open(hklm, u"New"), 0u) << "a refused path must create nothing";
    EXPECT_EQ(reg.Create(hklm, std::u16string(u"a\0b", 3), nullptr, &why), 0u);
    EXPECT_EQ(reg.Create(hklm, u"line\nbreak"), 0u);

    KeyId key = reg.Create(hklm, u"Limits");
    EXPECT_EQ(reg.SetValue(key, value16383, kRegBinary, mib), RegStatus::Ok);
    EXPECT_EQ(reg.SetValue(key, value16384, kRegBinary, {}), RegStatus::InvalidParameter);
    EXPECT_EQ(reg.SetValue(key, u"big", kRegBinary, tooBig), RegStatus::InvalidParameter);
    EXPECT_EQ(reg.SetValue(key, std::u16string(u"n\0ul", 4), kRegBinary, {}),
              RegStatus::InvalidParameter);

    std::u16string deep;
    for (int i = 0; i < kMaxKeyDepth; ++i)
        deep += u"d\\";
    // The path ends in a backslash, which adds no level, so this key lies exactly kMaxKeyDepth
    // below the root. The next call passes a path of just one name and is still refused: depth
    // counts from the root, not from the key the call starts at.
    KeyId deepest = reg.Create(hklm, deep);
    EXPECT_NE(deepest, 0u);
    EXPECT_EQ(reg.Create(deepest, u"one_more", nullptr, &why), 0u);
    EXPECT_EQ(why, RegStatus::InvalidParameter);
}

// A caller can keep a ChangeCount and compare it later. The count moves only when something really
// changed, so calls that are refused or find nothing to do must leave it alone.
TEST_F(RegistryTest, CountsChangesForTheSaver)
{
    EXPECT_FALSE(reg.Dirty());
    uint64_t start = reg.ChangeCount();
    KeyId key = reg.Create(hklm, u"C");
    EXPECT_TRUE(reg.Dirty());
    uint64_t afterCreate = reg.ChangeCount();
    EXPECT_GT(afterCreate, start);
    reg.Create(hklm, u"c");                                   // exists: no change
    reg.SetValue(key, std::u16string(20000, u'x'), 0, {});    // refused: no change
    reg.DeleteValue(key, u"none");
    EXPECT_EQ(reg.ChangeCount(), afterCreate);
    reg.SetValue(key, u"v", kRegDword, std::vector<uint8_t>{1, 0, 0, 0});
    EXPECT_GT(reg.ChangeCount(), afterCreate);
}

TEST(RegistryNames, ParsesRootsAndFullPaths)
{
    EXPECT_EQ(Registry::ParseRoot(u"hkey_local_machine"), Root::LocalMachine);
    EXPECT_EQ(Registry::ParseRoot(u"HKCU"), Root::CurrentUser);
    // A root has to match in full; the beginning of a root's name is not enough.
    EXPECT_EQ(Registry::ParseRoot(u"HKEY_LOCAL"), std::nullopt);
    Root root;
    std::u16string_view rest;
    // The rest comes without the backslash after the root, so it can go straight to Open or Create
    // as a path.
    ASSERT_TRUE(Registry::SplitFullPath(u"HKCR\\.lnk\\Shell", &root, &rest));
    EXPECT_EQ(root, Root::ClassesRoot);
    EXPECT_EQ(rest, u".lnk\\Shell");
    ASSERT_TRUE(Registry::SplitFullPath(u"HKEY_USERS", &root, &rest));
    EXPECT_EQ(rest, u"");
    EXPECT_FALSE(Registry::SplitFullPath(u"Software\\X", &root, &rest));
}

}  // namespace

// Writes stop with ERROR_NOT_ENOUGH_MEMORY once the hive would pass its cap; what shrinks it
// still goes, and a saved hive larger than the cap still loads whole.
TEST_F(RegistryTest, TheHiveIsCappedForWritesButNeverForLoading)
{
    KeyId big = reg.Create(hklm, u"Big");
    const std::vector<uint8_t> mb(kMaxValueSize, 0x5A);
    int written = 0;
    RegStatus last = RegStatus::Ok;
    // The bound of 100 only keeps the loop finite; the cap has to be reached before it, or the
    // status check below fails.
    for (; written < 100; ++written) {
        // Two letters keep the names distinct even without regard to case: 0 gives vAa, 1 gives
        // vBa and 26 gives vAb.
        last = reg.SetValue(big, u"v" + std::u16string(1, char16_t(u'A' + written % 26)) +
                                     std::u16string(1, char16_t(u'a' + written / 26)),
                            kRegBinary, mb);
        if (last != RegStatus::Ok) break;
    }
    EXPECT_EQ(last, RegStatus::NotEnoughMemory);
    EXPECT_GT(written, 10);
    EXPECT_LE(reg.HiveBytes(), kMaxHiveBytes);
    // Replacing a value with a smaller one, or deleting one, makes room.
    EXPECT_EQ(reg.SetValue(big, u"vAa", kRegBinary, std::vector<uint8_t>(10)), RegStatus::Ok);
    EXPECT_EQ(reg.DeleteValue(big, u"vBa"), RegStatus::Ok);
    EXPECT_EQ(reg.SetValue(big, u"small", kRegDword, std::vector<uint8_t>(4)), RegStatus::Ok);

    // A file holding more than the cap (written before there was one) loads, every value of it.
    std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Old]\n";
    std::string hex = "hex:5a";
    // Starting at 1 allows for the byte already in the string, so each value holds exactly
    // kMaxValueSize bytes, the most a value may have.
    for (size_t i = 1; i < kMaxValueSize; ++i) hex += ",5a";
    const int values = int(kMaxHiveBytes / (4 * kMaxValueSize)) + 4;
    for (int i = 0; i < values; ++i) text += "\"o" + std::to_string(i) + "\"=" + hex + "\n";
    Registry old;
    std::string error;
    ASSERT_TRUE(old.FromRegedit4(text, &error)) << error;
    // Makes sure that the text really went past the cap, without which the refusals below would
    // prove nothing.
    EXPECT_GT(old.HiveBytes(), kMaxHiveBytes);
    KeyId key = old.Open(hklm, u"Old");
    KeyInfo info;
    ASSERT_EQ(old.QueryInfo(key, &info), RegStatus::Ok);
    EXPECT_EQ(info.values, uint32_t(values));
    // Just four bytes, yet refused, because the hive is over the cap before they are added.
    EXPECT_EQ(old.SetValue(key, u"more", kRegDword, std::vector<uint8_t>(4)),
              RegStatus::NotEnoughMemory);
    RegStatus why = RegStatus::Ok;
    EXPECT_EQ(old.Create(key, u"More", nullptr, &why), 0u);   // a key is refused as a value is
    EXPECT_EQ(why, RegStatus::NotEnoughMemory);
    // Deleting has to work while the hive is over the cap, so that a registry loaded this large
    // can be brought down again.
    EXPECT_EQ(old.DeleteValue(key, u"o0"), RegStatus::Ok);
}
