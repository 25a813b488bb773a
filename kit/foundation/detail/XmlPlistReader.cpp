/*
 * Parses an XML property list from raw bytes into a Value and turns every syntax or limit error
 * into an Error rather than an exception. readXmlPlist views the bytes as text and runs one
 * XmlReader, whose cursor at_ only moves forward. nextTag and readContent consume markup and
 * character data, and parseValue builds containers on a vector of Frames instead of recursing.
 * Every failure is thrown as XmlFailure through fail and caught only at the entry point. Object
 * count, nesting depth and decoded text bytes are each checked against the PlistLimits as reading
 * goes on.
 */
#include "kit/foundation/detail/XmlPlistReader.h"

#include "kit/foundation/Utf8.h"
#include "kit/foundation/detail/PlistDate.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::detail {

namespace {

// Error domain reported with every failure from this reader.
constexpr const char* kXmlPlistDomain = "kit.plist";

// Carries the failure text from deep inside the reader up to readXmlPlist, which is the only place
// that catches it.
struct XmlFailure {
    std::string message;
};

// Marked noreturn, so functions that end by calling it, such as nextTag and startValue, need no
// return statement after the call.
[[noreturn]] void fail(const std::string& message) {
    throw XmlFailure{message};
}

// Only the four XML whitespace characters count; any other control byte is text.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Used where surrounding whitespace does not matter (numbers, dates, the text of true and false),
// never on string content.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// name points into the input text, so a Tag stays valid only while the bytes given to readXmlPlist
// are alive.
struct Tag {
    std::string_view name;
    bool closing = false;
    bool selfClosing = false;
};

// Containers are kept on an explicit stack, so nesting costs heap, not the call stack.
struct Frame {
    // Decides which of items or entries collects the children; the other one stays empty.
    bool isDictionary = false;
    Array items;
    Dictionary entries;
    // Set once a dictionary key has been read and cleared when its value is delivered; a dict
    // whose end tag arrives while it is set is rejected.
    std::optional<std::string> pendingKey;
};

class XmlReader {
public:
    XmlReader(std::string_view text, const PlistLimits& limits)
        : text_(text)
        , limits_(limits) {}

    // Accepts either a root value wrapped in plist tags or a bare root element. For
    // <plist><integer>1</integer></plist> the first tag is plist, so the value is parsed from the
    // next tag and the tag after it must be </plist>; a second value inside plist reaches that
    // check and fails. After the root, only whitespace, comments, processing instructions or a
    // document type may follow.
    Value read() {
        skipMisc();
        Tag first = nextTag();
        bool wrapped = !first.closing && first.name == "plist";
        if (wrapped && first.selfClosing) fail("empty document");
        Value root = wrapped ? parseValue(nextTag()) : parseValue(first);
        skipMisc();
        if (wrapped) {
            Tag end = nextTag();
            if (!end.closing || end.name != "plist") fail("more than one value in the document");
            skipMisc();
        }
        if (at_ != text_.size()) fail("content after the document");
        return root;
    }

private:
    bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

    // Moves the cursor just past the next occurrence of terminator and fails when there is none,
    // so an unclosed comment or instruction never runs off the end.
    void skipPast(std::string_view terminator) {
        size_t end = text_.find(terminator, at_);
        if (end == std::string_view::npos) fail("unterminated markup");
        at_ = end + terminator.size();
    }

    // Whitespace, comments, processing instructions and the document type between elements.
    void skipMisc() {
        // Loops because these items can follow one another in any order, with whitespace between
        // them.
        for (;;) {
            while (at_ < text_.size() && isSpace(text_[at_]))
                ++at_;
            if (startsWith("<!--")) {
                at_ += 4;
                skipPast("-->");
            } else if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!DOCTYPE")) {
                skipDoctype();
            } else {
                return;
            }
        }
    }

    // An internal subset could declare entities; they are never expanded here, only skipped.
    void skipDoctype() {
        // Starts one past the '<' and scans for the closing '>'. A '[' opens the internal subset,
        // which is skipped whole up to the first ']'. at_ is then stepped back one, so the loop's
        // increment lands just after that bracket.
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '[') {
                skipPast("]");
                --at_;
            } else if (c == '>') {
                ++at_;
                return;
            }
        }
        fail("unterminated document type");
    }

    // Reads one start, end or empty-element tag after any skippable markup and leaves the cursor
    // after its '>'. The name runs up to whitespace, '>' or '/', so for <true/> the name is true
    // and the '/' just before '>' marks it self-closing.
    Tag nextTag() {
        skipMisc();
        if (at_ >= text_.size() || text_[at_] != '<') fail("expected an element");
        ++at_;
        Tag tag;
        if (at_ < text_.size() && text_[at_] == '/') {
            tag.closing = true;
            ++at_;
        }
        size_t nameStart = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '>' && text_[at_] != '/')
            ++at_;
        tag.name = text_.substr(nameStart, at_ - nameStart);
        if (tag.name.empty()) fail("an element without a name");
        // Attributes are skipped; a quoted value may hold '>' or '/'.
        char quote = 0;
        for (; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                tag.selfClosing = at_ > nameStart && text_[at_ - 1] == '/';
                ++at_;
                // An end tag cannot also be empty, as in </dict/>.
                if (tag.closing && tag.selfClosing) fail("bad end tag");
                return tag;
            }
        }
        fail("unterminated element");
    }

    // Counts every value and every dictionary key against maxObjects, over the whole document.
    void countObject() {
        if (++objects_ > limits_.maxObjects) fail("too many objects");
    }

    // Turns one tag, and everything it opens, into a value without recursion. Each pass either
    // starts a value or closes the innermost container. A finished value goes to the frame below
    // it, or is returned when no frame is open. Example: <array><integer>1</integer></array>
    // pushes a frame, delivers 1 into it on the next pass, and returns the array when </array>
    // pops it.
    Value parseValue(Tag tag) {
        std::vector<Frame> stack;
        for (;;) {
            std::optional<Value> done;
            if (tag.closing) {
                if (stack.empty()) fail("unexpected end tag </" + std::string(tag.name) + ">");
                done = finishContainer(tag, stack);
            } else {
                done = startValue(tag, stack);
            }
            if (done) {
                if (stack.empty()) return std::move(*done);
                deliver(stack.back(), std::move(*done));
            }
            tag = nextTag();
            // The stack cannot be empty here: a finished value with no frame open was returned
            // above, and every other path leaves a frame open.
            Frame& open = stack.back();
            // Inside a dictionary each value must come after a key. A non-closing tag with no key
            // pending is therefore read as the key, and the tag after it as the value; a closing
            // tag goes on to finishContainer.
            if (!tag.closing && open.isDictionary && !open.pendingKey) {
                readKey(tag, open);
                tag = nextTag();
            }
        }
    }

    // Gives a complete value, or opens a container (its items follow) and gives nothing.
    std::optional<Value> startValue(const Tag& tag, std::vector<Frame>& stack) {
        countObject();
        std::string_view name = tag.name;
        if (name == "array" || name == "dict") {
            // An empty-element container is complete at once, so it never counts toward the depth
            // limit.
            if (tag.selfClosing) return name == "array" ? Value(Array{}) : Value(Dictionary{});
            // With maxDepth 2, two nested containers may be open; opening a third makes
            // stack.size() + 1 equal 3, which fails.
            if (stack.size() + 1 > limits_.maxDepth) fail("nested too deeply");
            stack.push_back(Frame{name == "dict", {}, {}, {}});
            return std::nullopt;
        }
        if (name == "true" || name == "false") {
            // <true></true> is also accepted, as long as only whitespace sits between the tags.
            if (!tag.selfClosing) closeEmpty(name);
            return Value(name == "true");
        }
        // An empty element gives empty content. A string keeps its content untrimmed, while
        // integer, real and date parsing trims it first.
        std::string content = tag.selfClosing ? std::string() : readContent(name);
        if (name == "string") return Value(std::move(content));
        if (name == "integer") return integer(content);
        if (name == "real") return real(content);
        if (name == "date") {
            auto date = parsePlistDate(trimmed(content));
            if (!date) fail("bad date");
            return Value(Date{*date});
        }
        if (name == "data") return Value(decodeBase64(content));
        fail("unknown element <" + std::string(name) + ">");
    }

    // Only called with a non-empty stack. The end tag must match the innermost container, and a
    // dictionary may not end between a key and its value.
    std::optional<Value> finishContainer(const Tag& tag, std::vector<Frame>& stack) {
        Frame& frame = stack.back();
        if (tag.name != (frame.isDictionary ? "dict" : "array")) fail("mismatched end tag");
        if (frame.pendingKey) fail("a key without a value");
        Value value = frame.isDictionary ? Value(std::move(frame.entries)) : Value(std::move(frame.items));
        stack.pop_back();
        return value;
    }

    // Keys count as objects but not toward depth; <key/> gives an empty key.
    void readKey(const Tag& tag, Frame& frame) {
        if (tag.name != "key") fail("expected a key in a dictionary");
        countObject();
        frame.pendingKey = tag.selfClosing ? std::string() : readContent("key");
    }

    // A dictionary frame always has pendingKey set here, because parseValue reads a key before
    // each value that is delivered to it.
    static void deliver(Frame& frame, Value value) {
        if (frame.isDictionary) {
            frame.entries[*frame.pendingKey] = std::move(value);
            frame.pendingKey.reset();
        } else {
            frame.items.push_back(std::move(value));
        }
    }

    void closeEmpty(std::string_view name) {
        std::string content = readContent(name);
        if (!trimmed(content).empty()) fail("text inside <" + std::string(name) + ">");
    }

    // Character data up to the element's end tag: entities, character references and CDATA
    // sections decoded, comments skipped. Strings may not hold NUL characters.
    std::string readContent(std::string_view name) {
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("unterminated <" + std::string(name) + ">");
            char c = text_[at_];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    // 9 is the length of <![CDATA[; the section text is copied as it stands,
                    // without entity decoding.
                    size_t end = text_.find("]]>", at_ + 9);
                    if (end == std::string_view::npos) fail("unterminated CDATA section");
                    appendText(out, text_.substr(at_ + 9, end - at_ - 9));
                    at_ = end + 3;
                } else if (startsWith("<!--")) {
                    at_ += 4;
                    skipPast("-->");
                } else {
                    // Any other tag here ends the content, so it must be this element's own end
                    // tag; a nested element such as <string><b/></string> fails.
                    Tag end = nextTag();
                    if (!end.closing || end.name != name)
                        fail("mismatched end tag in <" + std::string(name) + ">");
                    return out;
                }
            } else if (c == '&') {
                appendEntity(out);
            } else {
                // Plain text runs to the next '<' or '&', or to the end of input, where the next
                // pass fails as unterminated.
                size_t end = text_.find_first_of("<&", at_);
                if (end == std::string_view::npos) end = text_.size();
                appendText(out, text_.substr(at_, end - at_));
                at_ = end;
            }
        }
    }

    void appendText(std::string& out, std::string_view text) {
        // Character references to 0 are also rejected in appendEntity, so no path puts a NUL into
        // decoded text.
        if (text.find('\0') != std::string_view::npos) fail("a NUL character in text");
        addContentBytes(text.size());
        out += text;
    }

    // The total covers the whole document, keys included, so many small strings are limited as
    // well as one large one.
    void addContentBytes(size_t count) {
        contentBytes_ += count;
        if (contentBytes_ > limits_.maxBytes) fail("too much text");
    }

    void appendEntity(std::string& out) {
        size_t end = text_.find(';', at_);
        // end - at_ counts from the '&' to the ';', so entity names of up to 11 characters are
        // tried; &#x10FFFF; gives 9.
        if (end == std::string_view::npos || end - at_ > 12) fail("bad entity");
        std::string_view entity = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        // Each entity is charged 4 bytes, the most one can append, whatever it actually produces.
        addContentBytes(4);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // Only a lowercase x marks hexadecimal. &#x41; and &#65; both append 'A' (65), while
            // &#X41; leaves X in digits and fails.
            bool hex = entity[1] == 'x';
            std::string_view digits = entity.substr(hex ? 2 : 1);
            uint32_t code = 0;
            auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
                fail("bad character reference");
            // Zero, code points above U+10FFFF and the surrogate range D800 to DFFF are rejected
            // before encoding to UTF-8.
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                fail("bad character reference");
            appendUtf8(out, code);
        } else {
            fail("unknown entity");
        }
    }

    // Non-negative values up to INT64_MAX become int64_t, and larger ones up to UINT64_MAX stay
    // uint64_t, so 9223372036854775808 is kept as unsigned. Negative values parse as int64_t, so
    // -9223372036854775809 fails as out of range.
    static Value integer(std::string_view text) {
        text = trimmed(text);
        // std::from_chars accepts no leading '+', so it is removed first.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            int64_t value = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || ptr != text.data() + text.size()) fail("bad integer");
            return Value(value);
        }
        uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) fail("bad integer");
        return value <= uint64_t(INT64_MAX) ? Value(static_cast<int64_t>(value)) : Value(value);
    }

    // from_chars also accepts forms such as 1e5, inf and nan; a value beyond double's range sets
    // an error code and fails.
    static Value real(std::string_view text) {
        text = trimmed(text);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) fail("bad real");
        return Value(value);
    }

    // Whitespace is ignored anywhere, and '=' may only end the input; the number of '=' signs is
    // not checked. Example: TWE= gives sextets 19, 22 and 4, so bits is 79236 with count 3. The
    // tail step then appends 79236 >> 10 = 77 and the low byte of 79236 >> 2 = 97, which are the
    // bytes of Ma.
    static Data decodeBase64(std::string_view text) {
        Data out;
        uint32_t bits = 0;
        int count = 0;
        bool padding = false;
        for (char c : text) {
            int sextet;
            if (c >= 'A' && c <= 'Z')
                sextet = c - 'A';
            else if (c >= 'a' && c <= 'z')
                sextet = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                sextet = c - '0' + 52;
            else if (c == '+')
                sextet = 62;
            else if (c == '/')
                sextet = 63;
            else if (c == '=') {
                padding = true;
                continue;
            } else if (isSpace(c))
                continue;
            else
                fail("bad data");
            if (padding) fail("bad data");
            bits = (bits << 6) | static_cast<uint32_t>(sextet);
            // Four sextets carry 24 bits, emitted as three bytes from the high end.
            if (++count == 4) {
                out.push_back(static_cast<uint8_t>(bits >> 16));
                out.push_back(static_cast<uint8_t>(bits >> 8));
                out.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
        // One leftover sextet holds only 6 bits, too few for a byte. Two give one byte and three
        // give two, and the spare low bits are dropped.
        if (count == 1) fail("bad data");
        if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
        if (count == 3) {
            out.push_back(static_cast<uint8_t>(bits >> 10));
            out.push_back(static_cast<uint8_t>(bits >> 2));
        }
        return out;
    }

    std::string_view text_;
    const PlistLimits& limits_;
    size_t at_ = 0;
    size_t objects_ = 0;
    size_t contentBytes_ = 0;
};

} // namespace

// Catches only XmlFailure; anything else thrown inside, such as std::bad_alloc, passes to the
// caller.
Expected<Value> readXmlPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        return XmlReader(text, limits).read();
    } catch (const XmlFailure& failure) {
        return Error{kXmlPlistDomain, 3, "Malformed property list: " + failure.message};
    }
}

} // namespace kit::detail
