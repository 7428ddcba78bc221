// Menu and dialog templates: the compiled script's templates read back in full, the extended
// forms, and malformed templates that must fail (or be cut) without reading out of bounds.
#include <gtest/gtest.h>

#include "builders.h"
#include "res/dialog_template.h"
#include "res/menu_template.h"
#include "res/resource_file.h"
#include "resource.h"

extern "C" const unsigned char ppc_res_res_tests_begin[];
extern "C" const unsigned char ppc_res_res_tests_end[];

namespace {

using res::ResId;

const res::ResourceFile& Script()
{
    static const res::ResourceFile file = *res::ResourceFile::Parse(
        {ppc_res_res_tests_begin,
         static_cast<size_t>(ppc_res_res_tests_end - ppc_res_res_tests_begin)});
    return file;
}

std::span<const uint8_t> ScriptData(uint16_t type, uint16_t id)
{
    const res::Entry* entry = Script().Find(type, id);
    return entry ? entry->data : std::span<const uint8_t>();
}

// ---- menus ---------------------------------------------------------------------------------

TEST(MenuTemplate, CompiledMenuParsesIntoItsTree)
{
    std::string error;
    auto menu = res::ParseMenu(ScriptData(res::kMenu, IDM_MAIN), &error);
    ASSERT_TRUE(menu) << error;
    EXPECT_FALSE(menu->extended);
    ASSERT_EQ(menu->items.size(), 1u);
    const res::MenuItem& top = menu->items[0];
    EXPECT_TRUE(top.IsPopup());
    EXPECT_EQ(top.text, u"WINDOWMENU");

    struct Expected { uint32_t flags; uint32_t id; std::u16string text; size_t children; };
    const Expected items[] = {
        {0, IDM_CLOSE_OTHERS, u"Close All But Active", 0},
        {0, IDM_CLOSE_ALL, u"Close All", 0},
        {res::kMenuPopup, 0, u"More", 4},
        {res::kMenuSeparator, 0, u"", 0},
        {res::kMenuChecked, IDM_KEEP_ALIVE, u"Keep Alive", 0},
        {0, IDM_EXIT, u"Exit", 0},
    };
    ASSERT_EQ(top.children.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(top.children[i].flags, items[i].flags);  // MF_END never shows
        EXPECT_EQ(top.children[i].id, items[i].id);
        EXPECT_EQ(top.children[i].text, items[i].text);
        EXPECT_EQ(top.children[i].children.size(), items[i].children);
    }
    const auto& more = top.children[2].children;
    EXPECT_EQ(more[0].id, uint32_t(IDM_TURN_OFF));
    EXPECT_EQ(more[1].flags, uint32_t(res::kMenuGrayed));
    EXPECT_TRUE(more[2].IsSeparator());
    EXPECT_EQ(more[3].text, u"Running Programs");
}

TEST(MenuTemplate, ExtendedMenuKeepsTypeStateIdsAndHelpIds)
{
    restest::Bytes b;
    b.U16(1).U16(4).U32(99);
    b.U32(0).U32(0).U32(100).U16(0x01).Str(u"File").Align(4).U32(55);     // popup
    b.Align(4).U32(0).U32(0x8).U32(70001).U16(0).Str(u"Open");           // checked
    b.Align(4).U32(0x800).U32(0).U32(0).U16(0).Str(u"");                 // separator
    b.Align(4).U32(0x100).U32(0x3).U32(102).U16(0x80).Str(u"Draw");      // owner-draw, grayed
    b.Align(4).U32(0).U32(0).U32(103).U16(0x80).Str(u"Help");
    auto menu = res::ParseMenu(b.Data());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->extended);
    EXPECT_EQ(menu->helpId, 99u);
    ASSERT_EQ(menu->items.size(), 2u);
    const res::MenuItem& file = menu->items[0];
    EXPECT_TRUE(file.IsPopup());
    EXPECT_EQ(file.id, 100u);
    EXPECT_EQ(file.helpId, 55u);
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].flags, uint32_t(res::kMenuChecked));
    EXPECT_EQ(file.children[0].id, 70001u);
    EXPECT_TRUE(file.children[1].IsSeparator());
    EXPECT_EQ(file.children[2].flags, 0x103u);
    EXPECT_EQ(menu->items[1].text, u"Help");
}

TEST(MenuTemplate, EveryTruncationFails)
{
    auto compiled = ScriptData(res::kMenu, IDM_MAIN);
    restest::Bytes ex;
    ex.U16(1).U16(4).U32(0).U32(0).U32(0).U32(1).U16(0x81).Str(u"P").Align(4).U32(0);
    ex.Align(4).U32(0).U32(0).U32(2).U16(0x80).Str(u"leaf");
    const std::vector<uint8_t> menus[] = {
        std::vector<uint8_t>(compiled.begin(), compiled.end()),
        ex.Data(),
    };
    for (const auto& full : menus) {
        ASSERT_TRUE(res::ParseMenu(full));
        for (size_t cut = 0; cut < full.size(); ++cut) {
            std::vector<uint8_t> prefix(full.begin(), full.begin() + cut);
            EXPECT_FALSE(res::ParseMenu(prefix)) << cut;
        }
    }
}

TEST(MenuTemplate, RejectsMalformedMenus)
{
    std::vector<uint8_t> deep;
    {
        std::vector<restest::MenuSpec> items;
        for (int i = 0; i <= res::kMaxMenuDepth; ++i)
            items.push_back({0x10 | 0x80, 0, u"P"});
        items.push_back({0x80, 1, u"leaf"});
        deep = restest::MenuTemplate(items);
    }
    std::vector<uint8_t> many;
    {
        std::vector<restest::MenuSpec> items(res::kMaxMenuItems + 1, {0, 1, u""});
        items.back().flags = 0x80;
        many = restest::MenuTemplate(items);
    }
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"no MF_END on the last item", restest::MenuTemplate({{0, 1, u"a"}, {0, 2, u"b"}})},
        {"popup without items", restest::MenuTemplate({{0x10 | 0x80, 0, u"P"}})},
        {"unknown version", restest::Bytes().U16(2).U16(0).U16(0x80).U16(1).Str(u"a").Data()},
        {"offset past the end", restest::Bytes().U16(0).U16(40).U16(0x80).U16(1).Str(u"a").Data()},
        {"extended offset too small",
         restest::Bytes().U16(1).U16(2).U32(0).U32(0).U32(0).U16(0x80).Str(u"a").Data()},
        {"nested too deeply", deep},
        {"too many items", many},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(res::ParseMenu(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(MenuTemplate, OversizedTextIsCutButTheItemsAfterItStillParse)
{
    std::u16string huge(res::kMaxMenuText + 500, u'x');
    huge[res::kMaxMenuText - 1] = 0xD83D;  // a pair split by the cut loses its first half too
    huge[res::kMaxMenuText] = 0xDE00;
    auto menu = res::ParseMenu(restest::MenuTemplate({{0, 1, huge}, {0x80, 2, u"next"}}));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].text, std::u16string(res::kMaxMenuText - 1, u'x'));
    EXPECT_EQ(menu->items[1].text, u"next");
}

// ---- dialogs -------------------------------------------------------------------------------

TEST(DialogTemplate, CompiledSettingsDialogParsesWithEveryControlClass)
{
    std::string error;
    auto dialog = res::ParseDialog(ScriptData(res::kDialog, IDD_SETTINGS), &error);
    ASSERT_TRUE(dialog) << error;
    EXPECT_FALSE(dialog->extended);
    EXPECT_EQ(dialog->style, 0x80000040u);
    EXPECT_EQ(dialog->cx, 150);
    EXPECT_EQ(dialog->cy, 172);
    EXPECT_TRUE(dialog->menu.IsNone());
    EXPECT_TRUE(dialog->windowClass.IsNone());
    EXPECT_EQ(dialog->title, u"");
    EXPECT_TRUE(dialog->hasFont);
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->faceName, u"System");

    struct Expected {
        uint32_t id;
        std::u16string className;
        bool byOrdinal;
        std::u16string text;
        int16_t x, y, cx, cy;
    };
    const Expected items[] = {
        {0xFFFF, u"STATIC", true, u"Smart Minimize Button:", 2, 20, 135, 8},
        {IDC_AUTO_START, u"BUTTON", true, u"Auto Start", 7, 46, 54, 10},
        {IDC_SHOW, u"BUTTON", false, u"Show Task Bar on Start", 7, 115, 120, 10},
        {IDC_DELAY, u"EDIT", true, u"", 7, 71, 40, 14},
        {IDC_MODE, u"COMBOBOX", true, u"", 7, 99, 120, 39},
        {IDC_LIST, u"LISTBOX", true, u"", 80, 60, 60, 30},
        {IDC_SCROLL, u"SCROLLBAR", true, u"", 140, 0, 10, 100},
        {1, u"BUTTON", true, u"OK", 15, 137, 50, 14},
        {0, u"SIPPREF", false, u"", -10, -10, 5, 5},
        {0xFFFF, u"STATIC", true, u"", 3, 4, 20, 20},
    };
    ASSERT_EQ(dialog->items.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(i);
        const res::DialogItem& item = dialog->items[i];
        EXPECT_EQ(item.id, items[i].id);
        EXPECT_EQ(item.className, items[i].className);
        EXPECT_EQ(item.windowClass.isOrdinal, items[i].byOrdinal);
        EXPECT_EQ(item.x, items[i].x);
        EXPECT_EQ(item.y, items[i].y);
        EXPECT_EQ(item.cx, items[i].cx);
        EXPECT_EQ(item.cy, items[i].cy);
        EXPECT_TRUE(item.style & 0x40000000) << "WS_CHILD";
        if (i != 9) {
            EXPECT_FALSE(item.title.isOrdinal);
            EXPECT_EQ(item.title.name, items[i].text);
        }
    }
    EXPECT_EQ(dialog->items[2].style, 0x50010003u);
    EXPECT_EQ(dialog->items[3].style & 0x80, 0x80u);  // ES_AUTOHSCROLL
    EXPECT_EQ(dialog->items[4].style & 0x3, 0x3u);    // CBS_DROPDOWNLIST
    // The icon control names its picture by resource ordinal.
    EXPECT_EQ(dialog->items[9].title, ResId::Ordinal(IDI_APP));
    EXPECT_EQ(dialog->items[9].style & 0x3, 0x3u);    // SS_ICON
}

TEST(DialogTemplate, CompiledExtendedDialogCarriesWeightItalicAndCaption)
{
    auto dialog = res::ParseDialog(ScriptData(res::kDialog, IDD_ABOUT));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->extended);
    EXPECT_EQ(dialog->title, u"About");
    EXPECT_EQ(dialog->style & 0x80000040, 0x80000040u);
    EXPECT_EQ(dialog->pointSize, 9);
    EXPECT_EQ(dialog->weight, 700);
    EXPECT_TRUE(dialog->italic);
    EXPECT_EQ(dialog->faceName, u"Tahoma");
    ASSERT_EQ(dialog->items.size(), 1u);
    EXPECT_EQ(dialog->items[0].title.name, u"Line one\nLine two");
    EXPECT_EQ(dialog->items[0].className, u"STATIC");
}

TEST(DialogTemplate, ExtendedTemplateFieldsLandWhereTheyBelong)
{
    auto dialog = res::ParseDialog(restest::DialogExTemplate());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->helpId, 77u);
    EXPECT_EQ(dialog->exStyle, 0x8u);
    EXPECT_EQ(dialog->style, 0x80C00040u);
    EXPECT_EQ(dialog->x, -5);
    EXPECT_EQ(dialog->y, 6);
    EXPECT_EQ(dialog->menu, ResId::Ordinal(124));
    EXPECT_EQ(dialog->windowClass, ResId::Name(u"MyDialogClass"));
    EXPECT_EQ(dialog->charset, 2);
    ASSERT_EQ(dialog->items.size(), 1u);
    const res::DialogItem& edit = dialog->items[0];
    EXPECT_EQ(edit.helpId, 5u);
    EXPECT_EQ(edit.exStyle, 0x200u);
    EXPECT_EQ(edit.id, 70000u);  // 32-bit ids in extended templates
    EXPECT_EQ(edit.className, u"EDIT");
    EXPECT_EQ(edit.title.name, u"edit me");
    EXPECT_EQ(edit.creationData, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(DialogTemplate, EveryTruncationFails)
{
    auto compiled = ScriptData(res::kDialog, IDD_SETTINGS);
    const std::vector<uint8_t> templates[] = {
        std::vector<uint8_t>(compiled.begin(), compiled.end()),
        restest::DialogExTemplate(),
        restest::DialogTemplate({{0x50000000, 7, 0x80, u"", u"x", 0, {1, 2, 3, 4, 5}}}),
    };
    for (const auto& full : templates) {
        ASSERT_FALSE(full.empty());
        ASSERT_TRUE(res::ParseDialog(full));
        for (size_t cut = 0; cut < full.size(); ++cut) {
            std::vector<uint8_t> prefix(full.begin(), full.begin() + cut);
            EXPECT_FALSE(res::ParseDialog(prefix)) << cut << " of " << full.size();
        }
    }
}

TEST(DialogTemplate, RejectsInconsistentTemplates)
{
    auto oneButton = restest::DialogTemplate({{0x50010000, 1, 0x80, u"", u"OK"}});
    auto moreClaimed = oneButton;
    moreClaimed[8] = 200;  // the header claims 200 controls, the data holds one
    auto noClass = restest::DialogTemplate({{0x50010000, 1, 0, u"", u"OK"}});
    auto unterminatedFace = restest::Bytes().U32(0x40).U32(0).U16(0).I16(0).I16(0).I16(1)
                                .I16(1).U16(0).U16(0).U16(0).U16(8).U16('A').U16('B').Data();
    struct Case { const char* what; const std::vector<uint8_t>& bytes; } cases[] = {
        {"more controls claimed than present", moreClaimed},
        {"control without a class", noClass},
        {"face name without terminator", unterminatedFace},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(res::ParseDialog(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(DialogTemplate, OversizedTextsAreCutToTheirLimits)
{
    std::u16string text(res::kMaxDialogText * 3, u't');
    std::u16string className(res::kMaxClassName + 10, u'C');
    std::u16string face(100, u'F');
    auto bytes = restest::DialogTemplate(
        {{0x50000000, 1, 0, className, text}, {0x50000000, 2, 0x82, u"", u"after"}}, text, face);
    auto dialog = res::ParseDialog(bytes);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title.size(), res::kMaxDialogText);
    EXPECT_EQ(dialog->faceName.size(), res::kMaxFaceName);
    ASSERT_EQ(dialog->items.size(), 2u);
    EXPECT_EQ(dialog->items[0].title.name.size(), res::kMaxDialogText);
    EXPECT_EQ(dialog->items[0].className.size(), res::kMaxClassName);
    EXPECT_EQ(dialog->items[1].title.name, u"after");
}

}  // namespace
