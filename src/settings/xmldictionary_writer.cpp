/*
 * Turns a Dictionary into an XML settings document in one of two forms, plist or xmldict, and
 * writes it to a file. ExportXML builds a pugixml tree. ParseStorage walks each dictionary or
 * collection, and MakeValueElement writes each value, calling back into ParseStorage for nested
 * containers. The serializer does no layout: IndentNode adds text nodes of a line break and tabs,
 * and ExportXMLString saves the tree raw, escapes carriage returns and splices the doctype in as
 * text. SaveXML hands that text to the file.
 */
#include <sstream>

#include "platform/core/collection.h"
#include "platform/core/date.h"
#include "platform/core/memoryblock.h"
#include "platform/core/text.h"
#include "settings/xmldictionary.h"

namespace brevola::XMLDictionary {

using platform::Collection;
using platform::EndOfLine;
using platform::MemoryBlock;
using Kind = Variant::Kind;

namespace {

// Doctype of the xmldict form; ExportXMLString puts it, or the plist one below, between the
// declaration and the root element.
constexpr const char* kDoctypeXmldict =
    "<!DOCTYPE xmldict PUBLIC \"-//Quillory//DTD XMLDICT 1.1//EN\" "
    "\"http://www.quillory.com/DTDs/XMLDictionary-1.1.dtd\">";
constexpr const char* kDoctypePlist =
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

// Returns the new text node so callers such as withLines can indent it in turn.
pugi::xml_node AppendText(pugi::xml_node parent, const std::string& text)
{
    pugi::xml_node node = parent.append_child(pugi::node_pcdata);
    node.set_value(text.c_str());
    return node;
}

// The encoder's CR LF pairs split the text into the lines that go to the file.
std::vector<std::string> Base64Lines(const std::string& bytes)
{
    // Each encoded line ends in CR LF, and empty input gives no lines. A final CR LF leaves start
    // equal to the size, so no empty last line is added: "xx\r\nyy\r\n" gives "xx" and "yy".
    const std::string text = platform::EncodeBase64(bytes, 45);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Appends the value's element, with its content, as the parent's last child;
// says whether its end tag goes on a line of its own. The caller indents it.
pugi::xml_node MakeValueElement(pugi::xml_node parent, const Variant& value,
                                std::vector<Variant>& visited, int level, bool plist,
                                bool& endTagOnOwnLine)
{
    // Reset first so every branch that writes a one-line element reports false; only containers
    // and base64 blocks set it.
    endTagOnOwnLine = false;
    auto element = [&](const char* name) { return parent.append_child(name); };
    auto withText = [&](const char* name, const std::string& text) {
        pugi::xml_node node = element(name);
        AppendText(node, text);
        return node;
    };
    auto withLines = [&](const char* name, const std::string& bytes) {
        pugi::xml_node node = element(name);
        // Base64 lines sit at the element's own depth, and the caller's IndentNode then puts the
        // end tag at that depth too.
        for (const std::string& line : Base64Lines(bytes))
            IndentNode(AppendText(node, line), level, false);
        endTagOnOwnLine = true;
        return node;
    };
    // Nil, objects of no handled class and kinds with no case of their own all become this
    // element; in plist form it is false.
    const char* nothing = plist ? "false" : "null";

    switch (value.Type()) {
    case Kind::Nil:
        return element(nothing);
    case Kind::Int32:
        return withText("integer", platform::Str(value.Int32Value()));
    case Kind::Double:
        return withText("real", platform::Format(value.DoubleValue(), "-#.0##############"));
    case Kind::Date:
        return withText("date", value.DateValue()->ToText());
    case Kind::Text:
        return withText("string", value.StringValue());
    case Kind::Object:
        // Dictionaries become dict and collections array, with their entries one level deeper than
        // the element.
        if (value.As<Dictionary>() || value.As<Collection>()) {
            pugi::xml_node node = element(value.As<Dictionary>() ? "dict" : "array");
            // A container already in visited comes back from ParseStorage with no children, so it
            // is written as an empty dict or array whose end tag still goes on its own line.
            ParseStorage(value, node, visited, level + 1, plist);
            endTagOnOwnLine = true;
            return node;
        }
        if (auto block = value.As<MemoryBlock>()) return withLines("data", block->StringValue());
        if (auto file = value.As<FolderItem>()) {
            // The plist form writes false in place of a file, and likewise in place of a colour
            // below.
            if (plist) return element("false");
            return withLines("file", file->GetSaveInfo(nullptr, 0));
        }
        return element(nothing);
    case Kind::Boolean:
        return element(value.BooleanValue() ? "true" : "false");
    case Kind::Colour:
        if (plist) return element("false");
        return withText("color", "#" + platform::Hex(value.ColorValue().value));
    default:
        return element(nothing);
    }
}

}  // namespace

// The number of entries to write: 0 for anything that is neither a dictionary nor a collection, so
// ParseStorage writes nothing for it.
int StorageCount(const Variant& storage)
{
    if (auto dictionary = storage.As<Dictionary>()) return dictionary->Count();
    if (auto collection = storage.As<Collection>()) return collection->Count();
    return 0;
}

// Only dictionaries have keys; the nil returned for a collection is how ParseStorage knows to
// write no key element.
Variant StorageKey(const Variant& storage, int position)
{
    if (auto dictionary = storage.As<Dictionary>()) return dictionary->Key(position);
    return {};
}

Variant StorageValue(const Variant& storage, int position)
{
    // The value is read through the key at the same position, which keeps each key paired with its
    // own value.
    if (auto dictionary = storage.As<Dictionary>())
        return dictionary->Value(dictionary->Key(position));
    // Collections count from 1, so position 0 reads Item(1).
    if (auto collection = storage.As<Collection>()) return collection->Item(position + 1);
    return {};
}

// Inserts a text node of a line break and level tabs before the node, so at level 2 the node
// starts a new line after two tabs. With endTagOnOwnLine the same text becomes the node's last
// child, which puts its end tag at the same depth. A negative level counts as 0.
void IndentNode(pugi::xml_node node, int level, bool endTagOnOwnLine)
{
    std::string indent = EndOfLine();
    indent.append(std::size_t(std::max(level, 0)), '\t');
    node.parent().insert_child_before(pugi::node_pcdata, node).set_value(indent.c_str());
    if (endTagOnOwnLine) AppendText(node, indent);
}

void ParseStorage(const Variant& storage, pugi::xml_node element, bool plist)
{
    // A fresh visited list for each export; top-level entries go one tab in.
    std::vector<Variant> visited;
    ParseStorage(storage, element, visited, 1, plist);
}

void ParseStorage(const Variant& storage, pugi::xml_node element, std::vector<Variant>& visited,
                  int level, bool plist)
{
    // Compared with ==. The list is never emptied within one export, so a container reached a
    // second time, through a cycle or from two keys, is written in full only the first time.
    for (const Variant& seen : visited)
        if (seen == storage) return;
    visited.push_back(storage);

    const int count = StorageCount(storage);
    for (int position = 0; position < count; ++position) {
        const Variant key = StorageKey(storage, position);
        if (!key.IsNil()) {
            // The key is indented before its value is appended, so each pair reads key, then
            // value, at the same depth.
            pugi::xml_node keyElement = element.append_child("key");
            AppendText(keyElement, key.StringValue());
            IndentNode(keyElement, level, false);
        }
        bool endTagOnOwnLine = false;
        pugi::xml_node valueElement = MakeValueElement(element, StorageValue(storage, position),
                                                       visited, level, plist, endTagOnOwnLine);
        // MakeValueElement leaves the indenting to its caller, here.
        IndentNode(valueElement, level, endTagOnOwnLine);
    }
}

std::unique_ptr<pugi::xml_document> ExportXML(const std::shared_ptr<Dictionary>& dictionary,
                                              bool plist)
{
    auto document = std::make_unique<pugi::xml_document>();
    // In plist form the entries go into a dict inside the plist root; in xmldict form they go
    // straight into the root. Both roots and the plist dict sit at column 0, with their end tags
    // on lines of their own.
    if (plist) {
        pugi::xml_node root = document->append_child("plist");
        root.append_attribute("version") = "1.0";
        pugi::xml_node dict = root.append_child("dict");
        ParseStorage(dictionary, dict, plist);
        IndentNode(root, 0, true);
        IndentNode(dict, 0, true);
    } else {
        pugi::xml_node root = document->append_child("xmldict");
        root.append_attribute("version") = "1.1";
        ParseStorage(dictionary, root, plist);
        IndentNode(root, 0, true);
    }
    // A closing line break after the root element.
    AppendText(*document, EndOfLine());
    return document;
}

std::string ExportXMLString(const std::shared_ptr<Dictionary>& dictionary, bool plist)
{
    std::ostringstream out;
    // format_raw leaves the tree's own whitespace nodes as the only layout.
    ExportXML(dictionary, plist)->save(out, "", pugi::format_raw, pugi::encoding_utf8);
    std::string text = out.str();
    // The serializer leaves a carriage return in text as it is, and a reader
    // would turn it into a line feed; written as a reference it comes back.
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
        text.replace(at, 1, "&#13;");

    // The first line break is the text node IndentNode put before the root, so the doctype lands
    // after the declaration and before the root element.
    const std::size_t declarationEnd = text.find(EndOfLine()) + EndOfLine().size();
    return text.substr(0, declarationEnd) + (plist ? kDoctypePlist : kDoctypeXmldict) +
           EndOfLine() + text.substr(declarationEnd);
}

bool SaveXML(const std::shared_ptr<Dictionary>& dictionary, const FolderItem& file, bool plist)
{
    // Replace writes beside the old file and renames over it, so a failed or
    // interrupted save never leaves half a file.
    if (!file.Replace(ExportXMLString(dictionary, plist))) return false;
    // Type and creator are cleared only after a successful write; on failure both stay as they
    // were.
    file.SetMacType("");
    file.SetMacCreator("");
    return true;
}

}  // namespace brevola::XMLDictionary
