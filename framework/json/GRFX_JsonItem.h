#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/memory/GRFX_CrossMem.h"
#include "framework/memory/GR_MemManagedClass.h"

// Item types of a JSON tree. Booleans and null are numbers (true 1, false 0, null 0).
enum GRFX_JsonType : std::uint32_t {
    GRFX_JSON_NONE = 0,
    GRFX_JSON_OBJECT = 1,
    GRFX_JSON_PAIR = 2, // reserved: no operation creates one
    GRFX_JSON_ARRAY = 3,
    GRFX_JSON_STRING = 4,
    GRFX_JSON_NUMBER = 5,
};

// Kinds of the next block that the scanner finds, by its first significant character.
enum GRFX_JsonBlock : int {
    GRFX_JSON_BLOCK_NONE = 0,       // end of text
    GRFX_JSON_BLOCK_OBJECT = 1,     // '{'
    GRFX_JSON_BLOCK_OBJECT_END = 2, // '}'
    GRFX_JSON_BLOCK_PAIR = 3,       // a member starts ('"' or a letter)
    GRFX_JSON_BLOCK_ARRAY = 5,      // '['
    GRFX_JSON_BLOCK_ARRAY_END = 6,  // ']'
    GRFX_JSON_BLOCK_STRING = 7,     // '"'
    GRFX_JSON_BLOCK_NUMBER = 8,     // '-', '+', '.', digit
    GRFX_JSON_BLOCK_BOOLEAN = 9,    // 't', 'T', 'f', 'F'
    GRFX_JSON_BLOCK_NULL = 10,      // 'n', 'N'
};

// One node of the in-house JSON tree, used for presets, node-data export and the answers of host
// scripts. Built trees come from the Add operations (a keyed object member holds one unkeyed object
// with the members); parsed trees carry each member's key and value in one item. An item owns its
// children. The writer escapes strings the way the host's script language reads them, since the
// written text is also evaluated as a script expression.
//
// The parser is lenient (unquoted keys, missing commas, stray characters are skipped) but bounded:
// every scanning step takes the end of the text and never reads past it. Numbers are read as JSON
// defines them (exponents included, qrv_io::scanJsonNumber); an object that names a key twice is
// malformed. An escaped surrogate without its partner reads as U+FFFD, as in the host's readers.
class GRFX_JsonItem : public GR_MemManagedClass {
public:
    // Nesting deeper than this stops the parse (the text is treated as malformed).
    static constexpr int kMaxDepth = 512;

    GRFX_JsonItem() = default;
    GRFX_JsonItem(const GRFX_JsonItem&) = delete;
    GRFX_JsonItem& operator=(const GRFX_JsonItem&) = delete;
    virtual ~GRFX_JsonItem();

    // Writing: appends this item's text to `out`.
    virtual void Stringify(std::string* out) const;
    // Copies type, count, the child pointers (the children are then shared: only one of the two
    // items may be destroyed with them), key, text and number. This item's former children that
    // `other` does not share are destroyed.
    virtual void CopyShallow(const GRFX_JsonItem* other);

    // ---- Building ----
    int AddItem();
    int AddItem(GRFX_JsonItem* item);
    void AddPairString(const char* key, const char* text);
    void AddPairNumber(const char* key, double value);
    void AddPairArray(const char* key);
    void AddPairItem(const char* key, GRFX_JsonItem* item);
    // With a null text: nothing. Else frees the field's old text and stores a copy (length + 2 bytes).
    static void AllocateAndCopyStr(char** field, GRFX_CrossMem& record, const char* text);
    static void AllocateAndCopyStr(char** field, GRFX_CrossMem& record, const char* text, std::size_t length);
    // Takes the item out of the children and destroys it.
    void RemoveItem(GRFX_JsonItem* item);
    // Takes the child at `index` out of the children without destroying it.
    void RemoveItem(int index);

    // ---- Reading ----
    GRFX_JsonItem* operator()(const char* path) const;
    GRFX_JsonItem* operator[](int index) const;
    bool InArrStr(const char* text) const;
    int GetSelfIndexInParent() const;

    // ---- Parsing ----
    // Reads the first value of the text into this item. Returns true when that value was complete;
    // false for malformed or truncated text (cut-off containers or strings, a keyword that is not one,
    // nesting beyond kMaxDepth, no value at all) and for a text holding a NUL byte, which is refused
    // whole. The tree then holds what was read.
    bool Parse(const char* text, std::size_t length);
    bool Parse(std::string_view text) { return Parse(text.data(), text.size()); }
    // A NUL-terminated text; a text read from a file is given with its length instead, so that a NUL
    // inside it is found.
    bool Parse(const char* text);
    // "line L, column C" (from 1) of the place `at` inside `text`, for messages.
    static std::string PlaceOf(const char* text, const char* at);

    // Parses one value of kind `code` starting at `text` (behind the bracket for containers) into this
    // item. Returns the position behind the value, or null when the text is malformed or truncated.
    const char* BlockHandler(const char* text, const char* end, int code, int depth = 0);

    // Scanning steps. Each returns a position inside [text, end] or null at the end of the text.
    static const char* FindUnknownBlockStart(const char* text, const char* end, int& code);
    static const char* FindPairStart(const char* text, const char* end, int& code);
    // Copies a key (quoted, with escapes decoded, or a run of letters, digits, '-' and '_') into the
    // field and returns the position behind its ':'; null when the text ends first.
    static const char* GrabKey(char** field, GRFX_CrossMem& record, const char* text, const char* end);
    const char* ParseString(const char* text, const char* end);
    const char* ParseNumber(const char* text, const char* end);
    const char* ParseBoolean(const char* text, const char* end);
    const char* ParseNull(const char* text, const char* end);
    // Leading characters of `a` (bounded by aEnd) that agree with the NUL-terminated `b`, up to the end
    // of the shorter one; 0 at the first difference.
    static int CompByShortStr(const char* a, const char* aEnd, const char* b);
    // UTF-8 bytes of one code point (1 to 4) into `out`; returns the count. Code points beyond
    // U+10FFFF give U+FFFD.
    static int SingleWideCharToUTF8(std::uint32_t codePoint, char* out);

    // Replaces `out` with the escaped form of `text`: \b \t \n \v \r \" \' \\, every other control
    // character, DEL, U+2028 and U+2029 as \uXXXX; other bytes unchanged.
    static void EscapeString(const char* text, std::string* out);
    static void EscapeString(std::string_view text, std::string* out);

    // ---- Fields ----
    GRFX_JsonItem* parent = nullptr;
    std::uint32_t type = GRFX_JSON_NONE;
    // Children of objects and arrays; for a parsed string the byte length of its value, for a parsed
    // number the characters of its text.
    std::int32_t count = 0;
    // The children list, the number or the text at the time the type was set; not used for reading.
    const void* valuePtr = nullptr;
    std::vector<GRFX_JsonItem*> children;
    char* key = nullptr;
    GRFX_CrossMem keyMem;
    char* text = nullptr;
    GRFX_CrossMem textMem;
    double number = 0.0;

private:
    void SetType(std::uint32_t newType);
    void StringifyChildren(std::string* out) const;
    // Decodes a quoted text starting behind its opening quote into `value`; returns the position behind
    // the closing quote, or null when the text ends first.
    static const char* DecodeQuoted(const char* text, const char* end, std::string& value);
    const char* ParseObject(const char* text, const char* end, int depth);
    const char* ParseArray(const char* text, const char* end, int depth);
};
