// The help viewer's document: a small subset of HTML parsed into blocks of styled text.
// Plain C++, so that it can be tested and fuzzed off the device.
//
// Understood: <title>; <h1>..<h6>; <p>, <div>, <br>, <hr>; <ul>, <ol>, <li>; <a href> links and
// <a name>/id anchors (an id on any element is an anchor); <b>, <strong>, <i>, <em>; comments,
// <!DOCTYPE>, <head>, <script> and <style> are skipped; the character references &amp; &lt;
// &gt; &quot; &apos; &nbsp; and &#N; / &#xH; are decoded. Other tags are dropped and their
// text kept. White space collapses as in HTML. The parser reads any input to its end without
// reading past it: unclosed tags, stray '<' and '&', and broken references come out as text
// or are dropped, never as an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peghelp {

enum class BlockKind { Paragraph, Heading, ListItem, Rule };

struct Run {
    std::u16string text;   // "\n" alone is a line break
    bool bold = false;
    bool italic = false;
    int link = -1;         // index into Document::links, or -1
};

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    int level = 0;     // heading 1..6; list nesting depth 1.. for items
    int ordinal = 0;   // number of an item of an ordered list; 0 for a bullet
    std::vector<Run> runs;
};

struct Anchor {
    std::u16string name;
    size_t block;      // the block the anchor stands at (Document::blocks.size() at the end)
};

struct Document {
    std::u16string title;
    std::vector<Block> blocks;
    std::vector<std::u16string> links;   // the href of each link
    std::vector<Anchor> anchors;

    // The block of the named anchor (names compare exactly, as in HTML); false when missing.
    bool FindAnchor(std::u16string_view name, size_t* block) const;
    // The text of a block's runs, breaks as spaces.
    std::u16string BlockText(size_t block) const;
};

// Limits that keep a hostile file from costing more than its size: longer names are cut, deeper
// lists are flattened, and past kMaxBlocks the rest of the file is ignored.
constexpr size_t kMaxNameLength = 64;
constexpr int kMaxListDepth = 8;
constexpr size_t kMaxBlocks = 20000;

Document ParseHtml(std::u16string_view html);

// Splits "file:NAME.htm#anchor" (the "file:" optional) into the file and the anchor.
struct HelpTarget {
    std::u16string file;
    std::u16string anchor;
};
HelpTarget SplitTarget(std::u16string_view argument);

// The CE path of a help file named by an argument or a link, a relative name in `folder`; empty
// when it is no file name (a URL, or a name with "..").
std::u16string ResolveFile(const std::u16string& file, const std::u16string& folder);

}  // namespace peghelp
