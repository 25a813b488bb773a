/*
 * Serializes a Value tree into binary property list bytes. write() first flattens the tree
 * depth-first into entries_, giving every value and every dictionary key its own object, whose
 * index is its reference, with the root at index 0. It then emits the header, each entry in order
 * while recording its offset, the offset table and the 32-byte trailer. Nothing is shared between
 * entries, so each container is written once, as the reader requires. Reference width depends on
 * the entry count and offset width on the table's position, so each is fixed only once that count
 * or position is known.
 */
#include "kit/foundation/detail/BinaryPlistWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace kit::detail {

namespace {

constexpr double kWriterPlistEpoch = 978307200;

// The code points of valid UTF-8, or false for anything else (overlong forms, surrogates, stray bytes).
bool decodeUtf8(const std::string& text, std::vector<uint32_t>& codes) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // Lead bytes C0, C1, F5 and above, and stray continuation bytes all map to 4, which
        // rejects them.
        size_t extra = lead < 0x80                    ? 0
                       : lead >= 0xC2 && lead <= 0xDF ? 1
                       : lead >= 0xE0 && lead <= 0xEF ? 2
                       : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                      : 4;
        if (extra == 4 || text.size() - i < extra + 1) return false;
        // 0x3F >> extra keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three,
        // 0x07 for four. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // kSmallest rejects overlong encodings; for example, E0 80 80 decodes to 0, which is below
        // 0x800.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        codes.push_back(code);
        i += extra + 1;
    }
    return true;
}

bool isAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// Picks the smallest of the widths 1, 2, 4 and 8 that holds value; for example, 300 needs 2.
size_t bytesFor(uint64_t value) {
    if (value < (1u << 8)) return 1;
    if (value < (1u << 16)) return 2;
    if (value < (uint64_t(1) << 32)) return 4;
    return 8;
}

class Writer {
public:
    Data write(const Value& root) {
        flatten(&root, nullptr);
        // Sized by the entry count, which exceeds every index, so every reference fits.
        refSize_ = bytesFor(entries_.size());
        out_.assign({'b', 'p', 'l', 'i', 's', 't', '0', '0'});
        std::vector<uint64_t> offsets;
        offsets.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            offsets.push_back(out_.size());
            writeEntry(entry);
        }
        const uint64_t tableOffset = out_.size();
        // The table offset is larger than every object offset, so this width fits them all.
        const size_t offsetSize = bytesFor(tableOffset);
        for (uint64_t offset : offsets)
            bigEndian(offset, offsetSize);
        // Trailer: six unused bytes, the two widths, the object count, top object 0 (flatten puts
        // the root first) and the table offset, 32 bytes in all.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(static_cast<uint8_t>(offsetSize));
        out_.push_back(static_cast<uint8_t>(refSize_));
        bigEndian(entries_.size(), 8);
        bigEndian(0, 8);
        bigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    // An object of the list: a value, or a dictionary key.
    struct Entry {
        const Value* value;
        const std::string* key;
        std::vector<size_t> children;
    };

    size_t flatten(const Value* value, const std::string* key) {
        const size_t index = entries_.size();
        // The entry is pushed before its children so the parent's index is lower; children are
        // attached by index afterwards because the recursive push_backs can reallocate entries_.
        entries_.push_back(Entry{value, key, {}});
        if (!value) return index;
        std::vector<size_t> children;
        if (value->isArray()) {
            for (const Value& item : value->asArray())
                children.push_back(flatten(&item, nullptr));
        } else if (value->isDictionary()) {
            const auto& entries = value->asDictionary();
            std::vector<size_t> values;
            for (const auto& [name, item] : entries) {
                children.push_back(flatten(nullptr, &name));
                values.push_back(flatten(&item, nullptr));
            }
            // All key indices come first, then all value indices, the layout the reader expects
            // for dictionaries.
            children.insert(children.end(), values.begin(), values.end());
        }
        entries_[index].children = std::move(children);
        return index;
    }

    void bigEndian(uint64_t value, size_t width) {
        for (size_t i = width; i-- > 0;)
            out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    void marker(uint8_t kind, size_t length) {
        if (length < 15) {
            out_.push_back(static_cast<uint8_t>(kind | length));
            return;
        }
        out_.push_back(static_cast<uint8_t>(kind | 0x0F));
        const size_t width = bytesFor(length);
        // The length follows as an integer object whose low nibble is log2 of its width; for
        // example, a 20-byte string starts 0x5F 0x10 0x14.
        out_.push_back(static_cast<uint8_t>(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
        bigEndian(length, width);
    }

    void integer(uint64_t bits, bool negative) {
        if (negative) {
            // Negative values are 8-byte two's complement, which the reader casts back to the same
            // int64_t.
            out_.push_back(0x13);
            bigEndian(bits, 8);
        } else if (bits > uint64_t(INT64_MAX)) {
            // Sixteen bytes keep an unsigned value above the signed range from reading back negative.
            out_.push_back(0x14);
            bigEndian(0, 8);
            bigEndian(bits, 8);
        } else {
            // Non-negative values use the smallest width; values from 2^32 up to INT64_MAX take 8
            // bytes and still read back as non-negative.
            const size_t width = bytesFor(bits);
            out_.push_back(static_cast<uint8_t>(0x10 | (width == 1   ? 0
                                                        : width == 2 ? 1
                                                        : width == 4 ? 2
                                                                     : 3)));
            bigEndian(bits, width);
        }
    }

    void real(uint8_t kind, double value) {
        // Always stored as an 8-byte double, so no precision is lost.
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        out_.push_back(kind);
        bigEndian(bits, 8);
    }

    void string(const std::string& text) {
        std::vector<uint32_t> codes;
        // Text that is not UTF-8 is kept byte for byte rather than repaired.
        if (isAscii(text) || !decodeUtf8(text, codes)) {
            marker(0x50, text.size());
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        std::vector<uint16_t> units;
        for (uint32_t code : codes) {
            if (code < 0x10000) {
                units.push_back(static_cast<uint16_t>(code));
            } else {
                // Code points above U+FFFF become surrogate pairs; for example, U+1F600 gives
                // 0xD83D 0xDE00.
                units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
            }
        }
        marker(0x60, units.size());
        for (uint16_t unit : units)
            bigEndian(unit, 2);
    }

    void writeEntry(const Entry& entry) {
        // Key entries carry no Value and are written as strings.
        if (entry.key) return string(*entry.key);
        const Value& value = *entry.value;
        switch (value.type()) {
        case Value::Type::Null:
            out_.push_back(0x00);
            return;
        case Value::Type::Bool:
            out_.push_back(value.asBool() ? 0x09 : 0x08);
            return;
        case Value::Type::Int:
            return integer(static_cast<uint64_t>(value.asInt()), value.asInt() < 0);
        case Value::Type::UInt:
            return integer(value.asUInt(), false);
        case Value::Type::Double:
            return real(0x23, value.asDouble());
        case Value::Type::Date:
            return real(0x33, value.asDate().secondsSince1970 - kWriterPlistEpoch);
        case Value::Type::String:
            return string(value.asString());
        case Value::Type::Data: {
            const Data& data = value.asData();
            marker(0x40, data.size());
            out_.insert(out_.end(), data.begin(), data.end());
            return;
        }
        case Value::Type::Array:
        case Value::Type::Dictionary: {
            // A dictionary's children hold both keys and values, so its count is half of them.
            marker(value.isArray() ? 0xA0 : 0xD0,
                   value.isArray() ? entry.children.size() : entry.children.size() / 2);
            for (size_t child : entry.children)
                bigEndian(child, refSize_);
            return;
        }
        }
    }

    std::vector<Entry> entries_;
    // Replaced in write() once the entry count is known.
    size_t refSize_ = 1;
    Data out_;
};

} // namespace

Data writeBinaryPlistValue(const Value& value) {
    return Writer().write(value);
}

} // namespace kit::detail
