/*
 * Reads XML written as a typed dictionary back into a Dictionary. The text is parsed with
 * whitespace and markup nodes kept, and its depth is checked without recursion. The root then
 * picks the dialect: a plist root must hold a dict element and a version of at most 1.0, and any
 * other root is read directly with a version of at most 1.1. ParseXML pairs each key element with
 * the element after it. ReadElement turns that element into a Variant, recursing through ParseXML
 * for dict and array. StoreValue sets the value by key in a dictionary or appends it to a
 * collection.
 */
#include <sstream>

#include "platform/core/collection.h"
#include "platform/core/date.h"
#include "platform/core/memoryblock.h"
#include "platform/core/text.h"
#include "settings/xmldictionary.h"

namespace brevola::XMLDictionary {

using platform::Collection;

namespace {

// Whitespace between elements is kept, as it is part of what data and file
// elements hold; comments and the like are kept so their markup can be read.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                   pugi::parse_doctype;

// Walks the tree without recursing, so depth alone cannot exhaust the stack.
bool DeeperThan(const pugi::xml_document& document, int limit)
{
    // Depth is the element's level, counting from 1 at the root. It rises when stepping into a
    // child and falls when climbing back, so with a limit of 512 an element at level 513 is
    // refused.
    int depth = 1;
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element && depth > limit) return true;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling; reaching the document itself means the whole
        // tree has been seen.
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == document) return false;
        }
        node = node.next_sibling();
    }
    return false;
}

// The colour from the digits after the "#"; digits stop at the first other
// character.
platform::Color ReadColour(const std::string& text)
{
    std::uint32_t value = 0;
    // Index 1 skips the leading character. Each hex digit shifts in four bits, so "#FF8000" reads
    // as 0xFF8000, and more than eight digits keep only the last eight.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = (value << 4) | std::uint32_t(digit);
    }
    return platform::Color{value};
}

// The value of one element; 'known' is false for a name outside the format.
Variant ReadElement(pugi::xml_node element, const Variant& storage, const Variant& key, bool& known)
{
    const std::string name = element.name();
    known = true;
    if (name == "null") return {};
    if (name == "integer") return platform::ToInt32(platform::Val(NodeContents(element)));
    if (name == "real") return platform::Val(NodeContents(element));
    if (name == "date") return platform::Date::FromText(NodeContents(element));
    if (name == "string") return NodeContents(element);
    if (name == "dict") {
        // A repeated key merges its dictionaries into the one stored first.
        auto dictionary = StorageByKey(storage, key).As<Dictionary>();
        if (!dictionary) dictionary = std::make_shared<Dictionary>();
        ParseXML(element, dictionary);
        return dictionary;
    }
    if (name == "array") {
        auto collection = std::make_shared<Collection>();
        ParseXML(element, collection);
        return collection;
    }
    if (name == "data")
        return std::make_shared<platform::MemoryBlock>(
            platform::DecodeBase64(NodeContents(element)));
    if (name == "file")
        return platform::GetFolderItem(platform::DecodeBase64(NodeContents(element)), 0);
    if (name == "true") return true;
    if (name == "false") return false;
    if (name == "color") return ReadColour(NodeContents(element));
    // An unknown name stores nothing, and ParseXML still drops the pending key, so that key is
    // never paired with a later element.
    known = false;
    return {};
}

}  // namespace

std::string NodeContents(pugi::xml_node node)
{
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata) {
            text += child.value();
        } else {
            std::ostringstream markup;
            // Children other than text, such as comments or nested elements, are printed raw so
            // their markup comes back as text. This relies on the parse options keeping those
            // nodes.
            child.print(markup, "", pugi::format_raw, pugi::encoding_utf8);
            text += markup.str();
        }
    }
    return text;
}

Variant StorageByKey(const Variant& storage, const Variant& key)
{
    if (auto dictionary = storage.As<Dictionary>()) return dictionary->Value(key);
    return {};
}

void StoreValue(const Variant& key, const Variant& value, const Variant& storage)
{
    // In a dictionary, a value without a key is dropped; in a collection, the key is ignored and
    // the value is appended.
    if (auto dictionary = storage.As<Dictionary>()) {
        if (!key.IsNil()) dictionary->SetValue(key, value);
    } else if (auto collection = storage.As<Collection>()) {
        collection->Add(value);
    }
}

void ParseXML(pugi::xml_node node, const Variant& storage)
{
    Variant key;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        // A key element is taken as a key only when no key is pending. A second key right after
        // the first goes to ReadElement as an unknown name, so both are dropped.
        if (key.IsNil() && std::string_view(child.name()) == "key") {
            key = NodeContents(child);
            continue;
        }
        bool known = false;
        const Variant value = ReadElement(child, storage, key, known);
        if (known) StoreValue(key, value, storage);
        key = Variant();
    }
}

bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const pugi::xml_document& document)
{
    const pugi::xml_node root = document.document_element();
    if (!root || DeeperThan(document, kMaxDepth)) return false;
    const double version = platform::Val(root.attribute("version").value());
    if (std::string_view(root.name()) == "plist") {
        // Nodes before the first element, such as whitespace or comments kept by the parse
        // options, are skipped.
        pugi::xml_node dict = root.first_child();
        while (dict && dict.type() != pugi::node_element) dict = dict.next_sibling();
        if (!dict || std::string_view(dict.name()) != "dict") return false;
        if (version > platform::Val("1.0")) return false;
        ParseXML(dict, dictionary);
        return true;
    }
    if (version > platform::Val("1.1")) return false;
    ParseXML(root, dictionary);
    return true;
}

bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const std::string& text)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), kParseOptions)) return false;
    return LoadXML(dictionary, document);
}

bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const FolderItem& file)
{
    const auto stream = file.OpenAsTextFile();
    if (!stream) return false;
    const std::string text = stream->ReadAll();
    stream->Close();
    return LoadXML(dictionary, text);
}

}  // namespace brevola::XMLDictionary
