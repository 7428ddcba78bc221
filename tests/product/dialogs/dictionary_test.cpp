// "Dictionary Lookup" on a device: the selection of the program in front, copied with Ctrl+C
// (or the forms commands), cut to a word and handed to the dictionary, running or started by
// its stored path.
#include "running_dknob.h"

using namespace dialogs;

namespace {

const std::u16string kMemo = u"\\Windows\\memo.exe";
const std::u16string kForms = u"\\Windows\\forms.exe";
const std::u16string kLocated =
    u"Velmora Dictionary software could not be located. Please start the dictionary first, then "
    u"try again.";
const std::u16string kStarted =
    u"Velmora Dictionary software could not be started. Please start the dictionary first, then "
    u"try again.";

class Lookup : public ::testing::Test {
protected:
    void SetUp() override { d.run(); }

    // A new Memo in front holding the text, all of it selected by Ctrl+A.
    uint32_t memoWith(const std::u16string& text)
    {
        uint32_t pid = d.device.run(kMemo);
        d.device.advance(300ms);
        d.device.type(text);
        d.ctrl('A');
        return pid;
    }
    uint32_t frontWindow() { return d.device.foreground(); }

    // The word the device's dictionary shows: the text of its word box.
    std::u16string dictionaryWord()
    {
        uint32_t window = d.device.findWindow(u"WCE_VelmoraQuickLookup");
        for (const control::WindowInfo& w : d.device.windows().windows)
            if (window && w.record.parent == window &&
                (w.record.className == u"Edit" || w.record.className == u"EDIT"))
                return w.record.text;
        return u"<no dictionary>";
    }

    uint32_t startStandIn(const std::u16string& mode)
    {
        uint32_t pid = d.device.run(kStandIn, mode);
        d.device.advance(300ms);
        return pid;
    }
    uint32_t standIn(const std::u16string& name)
    {
        return d.device.regDword(kStandInKey, name).value_or(0);
    }
    void close(uint32_t pid)
    {
        for (const control::WindowInfo& w : d.device.windows().windows)
            if (w.record.pid == pid && w.record.parent == 0) d.device.post(w.record.hwnd, kWmClose);
        d.device.waitExit(pid);
    }
    void storePath(const std::u16string& path)
    {
        d.device.regSetString(kProgramKey, u"Dictionary", path);
    }
    std::optional<std::u16string> storedPath()
    {
        return d.device.regString(kProgramKey, u"Dictionary");
    }

    // The "Dictionary Lookup" message box in front, or a null record.
    proto::WindowRecord messageBox()
    {
        const std::u16string title = u"Dictionary Lookup";
        uint32_t box = d.device.findWindow(u"Dialog", &title);
        return box ? d.device.window(box) : proto::WindowRecord{};
    }
    std::u16string messageText(uint32_t box)
    {
        for (const control::WindowInfo& w : d.device.windows().windows)
            if (w.record.parent == box && w.record.className == u"STATIC") return w.record.text;
        return u"";
    }

    RunningDknob d;
};

TEST_F(Lookup, TheSelectionIsCutToTheTextFromItsFirstLetterToItsLast)
{
    uint32_t dictionary = startStandIn(u"dictionary");
    const std::u16string letters =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzABCDEFGHIJ"
        u"KLMNOPQRSTUV";
    ASSERT_EQ(letters.size(), 100u);
    struct Case {
        std::u16string selected;
        std::optional<std::u16string> word;   // none: nothing is sent
    };
    const Case cases[] = {
        {u"  Hello, world!  ", u"Hello, world"},
        {u"123 abc 456", u"abc"},
        {u"(word)", u"word"},
        {letters, letters.substr(0, 64)},
        {u"Zoo-", u"Zoo"},
        {u"1234", std::nullopt},
        {u"...", std::nullopt},
    };
    uint32_t copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected.begin(), c.selected.end()));
        memoWith(c.selected);
        d.command(kLookupCommand);
        if (c.word) {
            EXPECT_EQ(standIn(u"Copies"), ++copies);
            EXPECT_EQ(d.device.regString(kStandInKey, u"Word"), *c.word);
            EXPECT_EQ(standIn(u"CbData"), (c.word->size() + 1) * 2);
        } else {
            // Only brought to the front.
            EXPECT_EQ(standIn(u"Copies"), copies);
            EXPECT_EQ(d.device.window(frontWindow()).pid, dictionary);
        }
    }
}

TEST_F(Lookup, TheWordArrivesByCopyDataFromTheSmartButton)
{
    startStandIn(u"dictionary");
    memoWith(u"apple");
    d.command(kLookupCommand);
    EXPECT_EQ(standIn(u"Copies"), 1u);
    EXPECT_EQ(d.device.regString(kStandInKey, u"Word"), u"apple");
    EXPECT_EQ(standIn(u"CbData"), 12u);
    EXPECT_EQ(standIn(u"DwData"), 0u);
    const uint32_t button = d.overlay().button.hwnd;
    EXPECT_NE(button, 0u);
    EXPECT_EQ(standIn(u"WParam"), button);
}

// A dictionary that has stopped reading its messages gets the word no more, and the bar does
// not wait on it: once the send gives up, the smart button closes the program in front again.
TEST_F(Lookup, AHungDictionaryDoesNotFreezeTheBar)
{
    startStandIn(u"hungdictionary");
    const uint32_t memo = memoWith(u"apple");
    d.command(kLookupCommand);
    d.device.advance(6000ms);
    EXPECT_EQ(standIn(u"Copies"), 0u);
    const auto button = d.overlay().button;
    d.device.tap((button.rect.left + button.rect.right) / 2,
                 (button.rect.top + button.rect.bottom) / 2);
    d.device.advance(1000ms);
    EXPECT_FALSE(d.device.isRunning(memo));
}

TEST_F(Lookup, TheRunningDictionarysPathIsRecordedOncePerRun)
{
    d.device.run(kLexicard);
    d.device.advance(300ms);
    d.device.run(kMemo, u"-select 0 5 apple pie");
    d.device.advance(300ms);
    d.command(kLookupCommand);
    EXPECT_EQ(dictionaryWord(), u"apple");   // the dictionary itself shows it
    EXPECT_EQ(storedPath(), kLexicard);

    // Not again in this run.
    storePath(u"\\Somewhere\\else.exe");
    d.device.run(kMemo, u"-select 0 4 pear");
    d.device.advance(300ms);
    d.command(kLookupCommand);
    EXPECT_EQ(storedPath(), u"\\Somewhere\\else.exe");
}

TEST_F(Lookup, WithoutDictionaryOrPathTheUserIsToldAndTheNextFindIsRecorded)
{
    memoWith(u"apple");
    const uint32_t memo = frontWindow();
    d.command(kLookupCommand);
    proto::WindowRecord box = messageBox();
    ASSERT_NE(box.hwnd, 0u);
    EXPECT_EQ(messageText(box.hwnd), kLocated);
    EXPECT_EQ(box.owner, memo);
    d.device.keyPress(kVkReturn);
    d.device.advance(100ms);
    EXPECT_EQ(messageBox().hwnd, 0u);
    EXPECT_EQ(d.device.regString(kLexicardKey, u"StartWord"), std::nullopt);

    uint32_t dictionary = startStandIn(u"dictionary");
    memoWith(u"apple");
    d.command(kLookupCommand);
    EXPECT_EQ(standIn(u"Copies"), 1u);
    EXPECT_EQ(storedPath(), kStandIn);

    // A failure sets the flag again: the next find records once more.
    close(dictionary);
    storePath(u"\\Nowhere\\none.exe");
    memoWith(u"apple");
    d.command(kLookupCommand);
    box = messageBox();
    ASSERT_NE(box.hwnd, 0u);
    EXPECT_EQ(messageText(box.hwnd), kStarted);
    d.device.keyPress(kVkReturn);
    d.device.advance(100ms);
    EXPECT_EQ(d.device.regString(kLexicardKey, u"StartWord"), u"apple");   // written before
    startStandIn(u"dictionary");
    memoWith(u"apple");
    d.command(kLookupCommand);
    EXPECT_EQ(storedPath(), kStandIn);
}

TEST_F(Lookup, TheStoredPathStartsTheDictionaryWithTheWordWrittenBefore)
{
    storePath(kStandIn);
    memoWith(u"apple");
    d.command(kLookupCommand);
    EXPECT_EQ(standIn(u"Starts"), 1u);
    EXPECT_EQ(d.device.regString(kStandInKey, u"StartWord"), u"apple");
    EXPECT_EQ(standIn(u"Copies"), 0u);
    EXPECT_EQ(messageBox().hwnd, 0u);

    // A start by path leaves the program waiting to record the path: the next lookup that finds
    // the dictionary running does.
    storePath(u"\\Somewhere\\else.exe");
    memoWith(u"apple");
    d.command(kLookupCommand);
    EXPECT_EQ(standIn(u"Copies"), 1u);
    EXPECT_EQ(storedPath(), kStandIn);

    // No word: started without writing one.
    for (const proto::ProcessRecord& p : d.device.control().processes())
        if (p.image == kStandIn && p.state != proto::kProcessExited) close(p.pid);
    d.device.control().regDelete(kLexicardKey, nullptr);
    memoWith(u"1234");
    d.command(kLookupCommand);
    EXPECT_EQ(standIn(u"Starts"), 2u);
    EXPECT_EQ(d.device.regString(kStandInKey, u"StartWord"), u"(none)");

    // The device's dictionary reads the start word and shows it.
    for (const proto::ProcessRecord& p : d.device.control().processes())
        if (p.image == kStandIn && p.state != proto::kProcessExited) close(p.pid);
    storePath(kLexicard);
    memoWith(u"  meadow.");
    d.command(kLookupCommand);
    d.device.advance(300ms);
    EXPECT_EQ(dictionaryWord(), u"meadow");
}

// The stored path is read only within its buffer: a value that does not end within a path's
// length, or is not text, is no path at all.
TEST_F(Lookup, AStoredPathThatIsNoPathIsNotReadPastItsEnd)
{
    auto utf16 = [](const std::u16string& text) {
        std::vector<uint8_t> bytes;
        for (char16_t c : text) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(uint8_t(c >> 8));
        }
        return bytes;
    };
    std::vector<uint8_t> withTail = utf16(kStandIn);
    withTail.insert(withTail.end(), {0, 0, 'x', 0, 'y', 0});
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> bytes;
        bool starts;   // else "could not be located"
    };
    const Case cases[] = {
        {"260 characters without an end", 1, utf16(std::u16string(260, u'A')), false},
        {"300 characters", 1, utf16(std::u16string(300, u'A')), false},
        {"a number", 4, {5, 0, 0, 0}, false},
        {"binary", 3, utf16(kStandIn), false},
        {"text without its NUL", 1, utf16(kStandIn), true},
        {"text with more after its NUL", 1, withTail, true},
    };
    memoWith(u"apple");
    uint32_t starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.device.control().regSet(kProgramKey, u"Dictionary", c.type, c.bytes);
        d.command(kLookupCommand);
        if (c.starts) {
            EXPECT_EQ(standIn(u"Starts"), ++starts);
            EXPECT_EQ(messageBox().hwnd, 0u);
            for (const proto::ProcessRecord& p : d.device.control().processes())
                if (p.image == kStandIn && p.state != proto::kProcessExited) close(p.pid);
        } else {
            proto::WindowRecord box = messageBox();
            ASSERT_NE(box.hwnd, 0u);
            EXPECT_EQ(messageText(box.hwnd), kLocated);
            d.device.keyPress(kVkReturn);
            d.device.advance(100ms);
            EXPECT_EQ(standIn(u"Starts"), starts);
        }
    }
}

TEST_F(Lookup, AFormsPageAnywhereInTheProgramInFrontGetsTheCopyCommandsAfterCtrlC)
{
    startStandIn(u"forms");
    d.command(kLookupCommand);
    // Ctrl+C reaches the focus; the two commands are sent, the keys posted, so the page may see
    // either first.
    std::optional<std::u16string> events = d.device.regString(kStandInKey, u"Events");
    ASSERT_TRUE(events);
    std::u16string commands = *events;
    size_t key = commands.find(u"C");
    ASSERT_NE(key, std::u16string::npos) << std::string(events->begin(), events->end());
    commands.erase(key, commands.size() > key + 1 && commands[key + 1] == u' ' ? 2 : 1);
    while (!commands.empty() && commands.back() == u' ') commands.pop_back();
    EXPECT_EQ(commands, u"cmd:5022:0 cmd:87738:0");

    // The device's forms program copies on those commands alone; the dictionary gets the word.
    d.device.run(kLexicard);
    d.device.advance(300ms);
    d.device.run(kForms, u"-select 0 10 Inspection form");
    d.device.advance(300ms);
    d.command(kLookupCommand);
    EXPECT_EQ(dictionaryWord(), u"Inspection");
}

}  // namespace
