// Feeds arbitrary text to the settings reader. Whatever it accepts must write
// out and read back to the same text, so the reader and writer agree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/xmldictionary.h"

using namespace brevola::XMLDictionary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto dictionary = std::make_shared<Dictionary>();
    if (!LoadXML(dictionary, std::string(reinterpret_cast<const char*>(data), size))) {
        if (dictionary->Count() != 0) std::abort();  // a refused text stores nothing
        return 0;
    }
    const std::string text = ExportXMLString(dictionary, false);
    auto again = std::make_shared<Dictionary>();
    if (!LoadXML(again, text)) std::abort();
    if (ExportXMLString(again, false) != text) std::abort();

    // The property-list text loses the kinds it has no element for once; after
    // that it too reads back to itself. Its extra level may pass the depth bound.
    const std::string plist = ExportXMLString(dictionary, true);
    auto fromPlist = std::make_shared<Dictionary>();
    if (LoadXML(fromPlist, plist) && ExportXMLString(fromPlist, true) != plist) std::abort();
    return 0;
}
