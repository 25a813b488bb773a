/*
 * Builds the about screen's outside links from the deployment settings. Each identifier is
 * percent-encoded once and then placed into two links: one for the service's installed program and
 * one for its web page. The contact address and the sound designer's website are copied without
 * encoding.
 */
#include "app/about/AboutLinks.h"

#include "kit/foundation/DeploymentSettings.h"

namespace velmora {

namespace {

// Identifiers go into paths and queries: anything but letters, digits and "-._~" is encoded, so a
// setting can never change where a link leads.
std::string encoded(const std::string& text) {
    // A nibble indexes this string. A space (0x20) becomes "%20", and byte 0xC3 becomes "%C3".
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Reading each byte as unsigned char keeps bytes above 127 from turning negative, so c >> 4
    // and c & 15 both stay within 0..15.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

AboutLinks AboutLinks::fromSettings(const kit::DeploymentSettings& settings) {
    const std::string store = encoded(settings.string("storeId"));
    const std::string handle = encoded(settings.string("twitterHandle"));
    const std::string page = encoded(settings.string("facebookPageId"));
    AboutLinks links;
    links.storeApp = "appstream://" + store;
    links.storeWeb = "https://flathub.org/apps/" + store;
    links.twitterApp = "twitter://user?screen_name=" + handle;
    links.twitterWeb = "https://twitter.com/" + handle;
    links.facebookApp = "fb://profile/" + page;
    links.facebookWeb = "https://www.facebook.com/" + page;
    // These two settings are whole addresses, so they are stored as given, with no encoding.
    links.contactEmail = settings.string("contactEmail");
    links.soundDesignerWebsite = settings.string("soundDesignerWebsite");
    return links;
}

} // namespace velmora
