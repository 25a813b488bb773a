/*
 * Thin forwarders to the shared property list codec: text is read as its bytes, a file is read
 * whole and then parsed, and writing picks the binary or the XML writer.
 */
#include "kit/formats/PropertyList.h"

#include "kit/foundation/FileIO.h"
#include "kit/foundation/detail/PlistCodec.h"

namespace kit {

Expected<Value> PropertyList::read(std::span<const uint8_t> bytes) { return detail::readPlist(bytes); }

Expected<Value> PropertyList::read(std::string_view text) {
    return detail::readPlist(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Expected<Value> PropertyList::readFile(const std::filesystem::path& path) {
    auto bytes = kit::readFile(path);
    // A read failure from the file is returned unchanged.
    if (!bytes) return bytes.error();
    return read(std::span<const uint8_t>(*bytes));
}

Data PropertyList::writeBinary(const Value& value) { return detail::writeBinaryPlist(value); }

std::string PropertyList::writeXml(const Value& value) { return detail::writeXmlPlist(value); }

} // namespace kit
