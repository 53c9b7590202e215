#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/core/dictionary.h"
#include "platform/core/folderitem.h"
#include "platform/core/variant.h"

// Writes a dictionary of typed values as XML, in the xmldict 1.1 dialect of the
// settings file or in the property-list 1.0 dialect, and reads both back. A
// storage is a value holding a Dictionary or a Collection. Stateless; call on
// the event loop's thread.
namespace brevola::XMLDictionary {

using platform::Dictionary;
using platform::FolderItem;
using platform::Variant;

// --- writing ---

// Replaces the file with the dictionary's text (FolderItem::Replace: through a
// link, permissions kept, the old file whole until the new text is on disk);
// false when any step of the write fails or the file may not be replaced.
bool SaveXML(const std::shared_ptr<Dictionary>& dictionary, const FolderItem& file, bool plist);
std::string ExportXMLString(const std::shared_ptr<Dictionary>& dictionary, bool plist);
std::unique_ptr<pugi::xml_document> ExportXML(const std::shared_ptr<Dictionary>& dictionary,
                                              bool plist);
// Writes the storage's entries into the element, entries at level 1.
void ParseStorage(const Variant& storage, pugi::xml_node element, bool plist);
// The visited list holds, by identity, every container already started in
// this export; one met again is left empty.
void ParseStorage(const Variant& storage, pugi::xml_node element, std::vector<Variant>& visited,
                  int level, bool plist);
// Puts a line end and one tab per level before the node (which has a parent),
// and the same as its last child when its end tag gets a line of its own.
void IndentNode(pugi::xml_node node, int level, bool endTagOnOwnLine);

// Entries of a storage by position from 0; 0 and nothing for other values.
int StorageCount(const Variant& storage);
Variant StorageKey(const Variant& storage, int position);
Variant StorageValue(const Variant& storage, int position);

// --- reading ---

// Fills the dictionary in place; true when the text was parsed and its root
// accepted. On false the dictionary is as it was given.
bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const std::string& text);
bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const FolderItem& file);
bool LoadXML(const std::shared_ptr<Dictionary>& dictionary, const pugi::xml_document& document);
// Reads the node's child elements into the storage.
void ParseXML(pugi::xml_node node, const Variant& storage);
// The node's text: text children as they read, other children as markup.
std::string NodeContents(pugi::xml_node node);
void StoreValue(const Variant& key, const Variant& value, const Variant& storage);
Variant StorageByKey(const Variant& storage, const Variant& key);

// Documents nested deeper than this many elements are refused.
constexpr int kMaxDepth = 512;

}  // namespace brevola::XMLDictionary
