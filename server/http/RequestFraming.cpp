/*
 * Decides from what a connection has sent whether one whole request is there, reading its head
 * more strictly than an HTTP reader needs. read skips the empty lines before the request, applies
 * the head limit, and passes the head to readHead, which checks the request line and each header
 * line and takes the body's length from a single Content-Length. The outcome is Incomplete, Framed
 * with the request's span, or Refused with the status to answer.
 */
#include "server/http/RequestFraming.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::matchd {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool isValueCharacter(char c) {
    // A tab may stand inside a value; every other control byte, CR and LF among them, is refused.
    return c == '\t' || !isControl(c);
}

bool isOptionalSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isOptionalSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isOptionalSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A line feed without its carriage return, or a carriage return not followed by a line feed: lines
// the library would read otherwise than the gate, or never see end.
bool hasStrayLineBreak(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) return true;
        // A CR as the last byte is not stray yet: its LF may still be on the way.
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] != '\n') return true;
    }
    return false;
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

RequestFraming::RequestFraming(std::size_t maximumHeadBytes, std::size_t maximumBodyBytes)
    : maximumHeadBytes_(maximumHeadBytes)
    , maximumBodyBytes_(maximumBodyBytes) {}

RequestFraming::Outcome RequestFraming::read(std::string_view buffered) const {
    std::size_t start = 0;
    // "\r\n\r\nGET ..." leaves start at 4.
    while (buffered.substr(start, kLineEnd.size()) == kLineEnd)
        start += kLineEnd.size();
    const auto request = buffered.substr(start);
    const auto headEnd = request.find(kHeadEnd);
    if (headEnd == std::string_view::npos) {
        // Measured against the whole buffer, the skipped empty lines included.
        if (buffered.size() > maximumHeadBytes_) return Refused{431};
        // A head that can never end as the library reads it is refused now, not at the deadline.
        if (hasStrayLineBreak(request)) return Refused{400};
        return Incomplete{};
    }
    const auto headLength = headEnd + kHeadEnd.size();
    // With a limit of 8192, two empty lines (4 bytes) before an 8190-byte head make 8194 and are
    // refused.
    if (start + headLength > maximumHeadBytes_) return Refused{431};
    auto outcome = readHead(request.substr(0, headLength));
    if (auto* framed = std::get_if<Framed>(&outcome)) {
        framed->start = start;
        // `length` counts from the request's start, so it is compared with `request`, not with
        // `buffered`.
        if (request.size() < framed->length) return Incomplete{};
    }
    return outcome;
}

RequestFraming::Outcome RequestFraming::readHead(std::string_view head) const {
    auto lineEnd = head.find(kLineEnd);
    const auto requestLine = head.substr(0, lineEnd);
    if (requestLine.empty()) return Refused{400};
    for (char c : requestLine)
        if (isControl(c)) return Refused{400};
    std::optional<std::string_view> contentLength;
    bool lengthRepeated = false;
    bool transferCoded = false;
    // `head` ends with CRLF CRLF, so a find always succeeds and the loop stops at the empty line
    // before it.
    for (auto start = lineEnd + kLineEnd.size();; start = lineEnd + kLineEnd.size()) {
        lineEnd = head.find(kLineEnd, start);
        const auto line = head.substr(start, lineEnd - start);
        if (line.empty()) break;
        // A folded line continues the one before it: another reader may not join them.
        if (isOptionalSpace(line.front())) return Refused{400};
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return Refused{400};
        const auto name = line.substr(0, colon);
        for (char c : name)
            if (!isNameCharacter(c)) return Refused{400};
        const auto value = trimmed(line.substr(colon + 1));
        for (char c : value)
            if (!isValueCharacter(c)) return Refused{400};
        if (sameIgnoringCase(name, "Transfer-Encoding")) {
            transferCoded = true;
        } else if (sameIgnoringCase(name, "Content-Length")) {
            // A second Content-Length is refused even when it repeats the same value.
            lengthRepeated = lengthRepeated || contentLength.has_value();
            contentLength = value;
        }
    }
    // Both framings together are refused rather than one chosen, since two readers could choose
    // differently.
    if (lengthRepeated || (transferCoded && contentLength)) return Refused{400};
    // A body whose length is only known at its end is not taken.
    if (transferCoded) return Refused{411};
    std::uint64_t bodyLength = 0;
    if (contentLength) {
        // isDigits refuses signs, spaces and an empty value; from_chars then fails only on
        // overflow, so twenty nines exceed 64 bits and answer 413.
        if (!isDigits(*contentLength)) return Refused{400};
        const auto [last, failure] =
            std::from_chars(contentLength->data(), contentLength->data() + contentLength->size(), bodyLength);
        if (failure != std::errc() || bodyLength > maximumBodyBytes_) return Refused{413};
    }
    // `start` is set by read, which knows the skipped empty lines.
    return Framed{0, head.size() + static_cast<std::size_t>(bodyLength)};
}

} // namespace velmora::matchd
