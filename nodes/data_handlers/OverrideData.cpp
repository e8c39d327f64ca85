/*
 * Converts two kinds of node data, the override value (targets, parameters and groups) and a list
 * of layer IDs, between memory, the payload of a stored data block and JSON. The two handlers hold
 * the data and share one pattern: input is read into a local copy and moved over the held data
 * only once it has passed its checks, so refused input leaves the held data as it was. Groups
 * refer to parameters and targets by place in memory and in the payload, but by key in JSON, so
 * both lists must be read before the groups. The layer-ID handler also works with a preset
 * handler, when it has one, to list layers for a preset and to map them when it is applied.
 */
#include "nodes/data_handlers/OverrideData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "framework/serialize/GRFX_PayloadBytes.h"
#include "nodes/data_handlers/PresetPeripherals.h"

using grfx_json::ExactMember;
using grfx_json::TextOf;

namespace {

// The length is bounded by the field size, so a field filled to its last byte without a NUL is
// still read only up to its end.
std::string_view FieldText(const char (&field)[kOverrideFieldSize]) {
    return std::string_view(field, strnlen(field, kOverrideFieldSize));
}

// The stored form's reader, with its fixed-size fields and lists of places.
class PayloadReader : public GRFX_PayloadReader {
public:
    using GRFX_PayloadReader::GRFX_PayloadReader;

    // Reads a text of any length and then cuts it to the field. False means the text itself could
    // not be read; a text that was merely too long is reported by CopyOverrideField and still
    // counts as read.
    bool Field(char (&field)[kOverrideFieldSize], const char* what) {
        std::string text;
        if (!Text(&text))
            return false;
        CopyOverrideField(field, text, what);
        return true;
    }
    // A list of places, each inside [0, size).
    bool Places(std::size_t size, std::vector<std::int32_t>* out) {
        // The list is a count followed by one int32 per place, hence the element size 4. The
        // caller passes the size of the list the places point into, which must therefore be read
        // already. With size 3, the places 0 to 2 pass and 3 or -1 fails the read.
        std::int32_t n = 0;
        if (!Count(4, &n))
            return false;
        out->resize(static_cast<std::size_t>(n));
        for (std::int32_t& place : *out)
            if (!Value(&place) || place < 0 || static_cast<std::size_t>(place) >= size)
                return false;
        return true;
    }
};

// Smallest stored sizes: a target with empty texts, a parameter without entries, an entry, a group.
constexpr std::size_t kMinTargetBytes = 3;
// Switch 1, controls index 4, two empty texts of one NUL each 2, entry count 4: 11 bytes. These
// minimums bound a count by the bytes left before anything is allocated for it, so one set too
// high would refuse sound data. A change of the stored form must be followed here.
constexpr std::size_t kMinParamBytes = 11;
// Two empty texts, one NUL each.
constexpr std::size_t kMinEntryBytes = 2;
// Switch 1, two empty texts 2, and the counts of the parameter and target lists 4 each: 11 bytes.
constexpr std::size_t kMinGroupBytes = 11;

// ---- JSON ----

void AppendQuoted(std::string* out, std::string_view text) {
    // Keys and labels are free text, so they are escaped first; a quote or backslash in one would
    // otherwise end or alter the JSON string being built.
    std::string escaped;
    GRFX_JsonItem::EscapeString(text, &escaped);
    out->push_back('"');
    out->append(escaped);
    out->push_back('"');
}

// Gives null for a null item and for any item that is not an object, so callers need a single null
// check. The qualified call below goes to the function in grfx_json, not back to this one.
const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item) {
    if (item == nullptr || item->type != GRFX_JSON_OBJECT)
        return nullptr;
    return grfx_json::ObjectOf(item);
}

// Optional members: absent keeps the default; present of the wrong kind is damage (false).
bool OptionalText(const GRFX_JsonItem* object, const char* key, std::string* out) {
    const GRFX_JsonItem* item = ExactMember(object, key);
    if (item == nullptr)
        return true;
    if (item->type != GRFX_JSON_STRING)
        return false;
    *out = TextOf(item);
    return true;
}

// Any finite number other than 0 switches on, so 1, -1 and 0.5 all give 1. The output is untouched
// when the member is absent or of the wrong kind.
bool OptionalSwitch(const GRFX_JsonItem* object, const char* key, std::uint8_t* out) {
    const GRFX_JsonItem* item = ExactMember(object, key);
    if (item == nullptr)
        return true;
    if (!grfx_json::IsFiniteNumber(item))
        return false;
    *out = item->number != 0 ? 1 : 0;
    return true;
}

// Drops the fraction towards zero (2.9 gives 2, -0.5 gives 0) and then checks the range. The check
// must come before the cast, because converting a double outside the int32 range is undefined
// behaviour. Both limits are exact as doubles, so 2147483647.9 still passes as 2147483647 while
// 2147483648 is refused.
bool ToInt32(double number, std::int32_t* out) {
    const double t = std::trunc(number);
    if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    *out = static_cast<std::int32_t>(t);
    return true;
}

// An absent member keeps the default and succeeds; a number whose whole part does not fit in 32
// bits counts as damage, just like a wrong kind.
bool OptionalInt(const GRFX_JsonItem* object, const char* key, std::int32_t* out) {
    const GRFX_JsonItem* item = ExactMember(object, key);
    if (item == nullptr)
        return true;
    return grfx_json::IsFiniteNumber(item) && ToInt32(item->number, out);
}

// An optional member that must be an object (or an array for `array`); null and true when absent.
bool OptionalContainer(const GRFX_JsonItem* object, const char* key, bool array, const GRFX_JsonItem** out) {
    *out = nullptr;
    // With the output already null, an absent member and a damaged one differ only in the return
    // value. Callers must look at that before they take null to mean absent.
    const GRFX_JsonItem* item = ExactMember(object, key);
    if (item == nullptr)
        return true;
    if (array) {
        if (item->type != GRFX_JSON_ARRAY)
            return false;
        *out = item;
        return true;
    }
    *out = ObjectOf(item);
    return *out != nullptr;
}

// Places of a group from an array of keys; keys the lists do not have are dropped and reported.
template <class List>
bool PlacesFromKeys(const GRFX_JsonItem* array, const List& list, std::vector<std::int32_t>* out) {
    // For a list with the keys "a", "b", "c", the array ["c", "x", "a"] gives the places 2 and 0,
    // with "x" reported. The order of the array is kept, and a key named twice gives its place
    // twice.
    out->clear();
    for (const GRFX_JsonItem* element : array->children) {
        if (element == nullptr || element->type != GRFX_JSON_STRING)
            return false;
        // The search stops at the first match, so of several elements with equal keys the first
        // one is taken.
        std::int32_t found = -1;
        for (std::size_t i = 0; i < list.size() && found < 0; ++i)
            if (list[i].key == TextOf(element))
                found = static_cast<std::int32_t>(i);
        if (found < 0) {
            GRFX_Report("a group of override data names a key the data does not have; the name is dropped");
            // An unknown key costs only that name, whereas an element that is no string, above,
            // fails the whole list.
            continue;
        }
        out->push_back(found);
    }
    return true;
}

} // namespace

// Fills a fixed-size field so that it ends in a NUL whatever the length of the text. Returns false
// when the text had to be cut; the field is filled and usable in that case too.
bool CopyOverrideField(char (&field)[kOverrideFieldSize], std::string_view text, const char* what) {
    std::size_t n = text.size();
    const bool fits = n < kOverrideFieldSize;
    if (!fits) {
        // text[n] is the first byte left out. If it is a UTF-8 continuation byte, the character
        // began earlier, and the loop below moves the cut back to its lead byte. With n = 63 and a
        // three-byte character at bytes 62 to 64, text[63] is a continuation byte and text[62] a
        // lead byte, so 62 bytes are kept.
        n = kOverrideFieldSize - 1;
        // Back up over continuation bytes so that no character is split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        std::fprintf(stderr, "Quorvale: %s of override data is longer than 63 bytes; it is cut\n", what);
    }
    std::memcpy(field, text.data(), n);
    // n is at most kOverrideFieldSize - 1, so at least one zero byte follows the text. Clearing
    // the whole rest also leaves nothing of a longer earlier text in the field.
    std::memset(field + n, 0, kOverrideFieldSize - n);
    return fits;
}

// Compares content, so the marker and the parameters' own places are left out. The version does
// count: equal lists read from different versions are unequal. The sizes are compared first
// because the loops index both values by the sizes of the first.
bool operator==(const OverrideDataValue& a, const OverrideDataValue& b) {
    if (a.version != b.version || a.targets.size() != b.targets.size() ||
        a.params.size() != b.params.size() || a.groups.size() != b.groups.size())
        return false;
    for (std::size_t i = 0; i < a.targets.size(); ++i) {
        const OverrideTargetData& x = a.targets[i];
        const OverrideTargetData& y = b.targets[i];
        if (x.switchedOn != y.switchedOn || x.key != y.key || x.label != y.label)
            return false;
    }
    for (std::size_t i = 0; i < a.params.size(); ++i) {
        const OverrideParamData& x = a.params[i];
        const OverrideParamData& y = b.params[i];
        if (x.switchedOn != y.switchedOn || x.controlsIndex != y.controlsIndex || x.key != y.key ||
            x.label != y.label || x.affected.size() != y.affected.size())
            return false;
        // Fixed-size fields are compared as texts, so bytes after the NUL make no difference.
        for (std::size_t j = 0; j < x.affected.size(); ++j)
            if (FieldText(x.affected[j].name) != FieldText(y.affected[j].name) ||
                FieldText(x.affected[j].target) != FieldText(y.affected[j].target))
                return false;
    }
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        const OverrideGroupData& x = a.groups[i];
        const OverrideGroupData& y = b.groups[i];
        if (x.switchedOn != y.switchedOn || FieldText(x.key) != FieldText(y.key) ||
            FieldText(x.label) != FieldText(y.label) || x.params != y.params || x.targets != y.targets)
            return false;
    }
    return true;
}

// ---- Override value: stored form ----

std::vector<unsigned char> OverrideDataPayload(const OverrideDataValue& value) {
    // The order written here is the order ReadOverrideDataPayload reads, so the two must change
    // together. A value with three empty lists takes 20 bytes: marker, version and three counts of
    // 4 bytes each. A target with empty texts adds 3.
    std::vector<unsigned char> out;
    GRFX_PutValue<std::int32_t>(&out, value.marker);
    GRFX_PutValue<std::int32_t>(&out, value.version);
    GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(value.targets.size()));
    for (const OverrideTargetData& target : value.targets) {
        GRFX_PutValue<std::uint8_t>(&out, target.switchedOn);
        GRFX_PutText(&out, target.key);
        GRFX_PutText(&out, target.label);
    }
    GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(value.params.size()));
    for (const OverrideParamData& param : value.params) {
        GRFX_PutValue<std::uint8_t>(&out, param.switchedOn);
        GRFX_PutValue<std::int32_t>(&out, param.controlsIndex);
        GRFX_PutText(&out, param.key);
        GRFX_PutText(&out, param.label);
        GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(param.affected.size()));
        for (const OverrideAffectedParam& entry : param.affected) {
            // Only the text up to its NUL is stored, not the whole field, so the size of an entry
            // varies with its texts.
            GRFX_PutText(&out, FieldText(entry.name));
            GRFX_PutText(&out, FieldText(entry.target));
        }
    }
    GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(value.groups.size()));
    for (const OverrideGroupData& group : value.groups) {
        GRFX_PutValue<std::uint8_t>(&out, group.switchedOn);
        GRFX_PutText(&out, FieldText(group.key));
        GRFX_PutText(&out, FieldText(group.label));
        GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(group.params.size()));
        for (std::int32_t place : group.params)
            GRFX_PutValue<std::int32_t>(&out, place);
        GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(group.targets.size()));
        for (std::int32_t place : group.targets)
            GRFX_PutValue<std::int32_t>(&out, place);
    }
    return out;
}

// Reads both stored forms: one that starts with the marker and version, and one that starts
// directly with the target count. On false the caller's value is unchanged, even when the damage
// lies in the last group.
bool ReadOverrideDataPayload(const void* payload, std::size_t length, OverrideDataValue* value) {
    PayloadReader reader(static_cast<const unsigned char*>(payload), length);
    OverrideDataValue read;
    // The marker is carried over from the caller's value, since the final move replaces every
    // member; the number read from the payload serves only to tell the two forms apart.
    read.marker = value->marker;
    std::int32_t first = 0;
    if (!reader.Value(&first))
        return false;
    std::int32_t targetCount = 0;
    if (first == kOverrideDataMarker) {
        if (!reader.Value(&read.version) || !reader.Count(kMinTargetBytes, &targetCount))
            return false;
    } else {
        // Without the marker, the number just read is already the target count: a first number of
        // 2 means two targets and version 0.
        read.version = 0;
        targetCount = first;
        // The count has been consumed already, so it is checked by hand here. Dividing the bytes
        // left avoids a product that could overflow: with 10 bytes left, at most 10 / 3 = 3
        // targets are accepted. The check must precede the resize below, or a damaged count would
        // decide how much is allocated.
        if (targetCount < 0 || static_cast<std::size_t>(targetCount) > reader.Left() / kMinTargetBytes)
            return false;
    }

    // Targets, parameters (each given its place), groups.
    read.targets.resize(static_cast<std::size_t>(targetCount));
    // The reads are joined by || and so run from left to right, which is the stored order;
    // swapping two of them would misread the data.
    for (OverrideTargetData& target : read.targets)
        if (!reader.Value(&target.switchedOn) || !reader.Text(&target.key) || !reader.Text(&target.label))
            return false;
    std::int32_t paramCount = 0;
    if (!reader.Count(kMinParamBytes, &paramCount))
        return false;
    read.params.resize(static_cast<std::size_t>(paramCount));
    for (std::size_t i = 0; i < read.params.size(); ++i) {
        OverrideParamData& param = read.params[i];
        // A parameter's place is not stored; it is its index in the list, set again on each read.
        param.place = static_cast<std::int32_t>(i);
        std::int32_t entries = 0;
        if (!reader.Value(&param.switchedOn) || !reader.Value(&param.controlsIndex) ||
            !reader.Text(&param.key) || !reader.Text(&param.label) || !reader.Count(kMinEntryBytes, &entries))
            return false;
        param.affected.resize(static_cast<std::size_t>(entries));
        for (OverrideAffectedParam& entry : param.affected)
            if (!reader.Field(entry.name, "an entry name") || !reader.Field(entry.target, "an entry target"))
                return false;
    }
    std::int32_t groupCount = 0;
    if (!reader.Count(kMinGroupBytes, &groupCount))
        return false;
    read.groups.resize(static_cast<std::size_t>(groupCount));
    // Groups come last because their places are checked against the sizes of the parameter and
    // target lists read above.
    for (OverrideGroupData& group : read.groups)
        if (!reader.Value(&group.switchedOn) || !reader.Field(group.key, "a group key") ||
            !reader.Field(group.label, "a group label") ||
            !reader.Places(read.params.size(), &group.params) ||
            !reader.Places(read.targets.size(), &group.targets))
            return false;
    *value = std::move(read);
    return true;
}

// ---- Override value: JSON form ----

GRFX_JsonItem* OverrideDataToJson(const OverrideDataValue& value) {
    // The whole object is built as text and then parsed into an item, which the caller owns. The
    // version written is the fixed number 2, whatever version the value was read with.
    std::string text = "{\"dataVersion\": 2, \"targets\": {";
    for (std::size_t i = 0; i < value.targets.size(); ++i) {
        const OverrideTargetData& target = value.targets[i];
        text += i > 0 ? ", " : "";
        AppendQuoted(&text, target.key);
        text += ": {\"name\": ";
        AppendQuoted(&text, target.label);
        text += target.switchedOn != 0 ? ", \"enabled\": 1}" : ", \"enabled\": 0}";
    }
    text += "}, \"params\": {";
    for (std::size_t i = 0; i < value.params.size(); ++i) {
        const OverrideParamData& param = value.params[i];
        text += i > 0 ? ", " : "";
        AppendQuoted(&text, param.key);
        text += ": {\"name\": ";
        AppendQuoted(&text, param.label);
        text += param.switchedOn != 0 ? ", \"enabled\": 1" : ", \"enabled\": 0";
        // The affected entries form an array, not an object keyed by name, so their order is kept
        // and the same name can occur with several targets.
        text += ", \"index\": " + std::to_string(param.controlsIndex) + ", \"affected\": [";
        for (std::size_t j = 0; j < param.affected.size(); ++j) {
            text += j > 0 ? ", {\"name\": " : "{\"name\": ";
            AppendQuoted(&text, FieldText(param.affected[j].name));
            text += ", \"target\": ";
            AppendQuoted(&text, FieldText(param.affected[j].target));
            text += "}";
        }
        text += "]}";
    }
    text += "}, \"groups\": {";
    for (std::size_t i = 0; i < value.groups.size(); ++i) {
        const OverrideGroupData& group = value.groups[i];
        text += i > 0 ? ", " : "";
        AppendQuoted(&text, FieldText(group.key));
        text += ": {\"name\": ";
        AppendQuoted(&text, FieldText(group.label));
        text += group.switchedOn != 0 ? ", \"enabled\": 1" : ", \"enabled\": 0";
        text += ", \"params\": [";
        for (std::size_t j = 0; j < group.params.size(); ++j) {
            const std::int32_t place = group.params[j];
            text += j > 0 ? ", " : "";
            // A place outside the parameter list is written as an empty text instead of indexing
            // past the list; the targets below are treated the same way.
            const bool known = place >= 0 && static_cast<std::size_t>(place) < value.params.size();
            AppendQuoted(&text, known ? std::string_view(value.params[place].key) : std::string_view());
        }
        text += "], \"targets\": [";
        for (std::size_t j = 0; j < group.targets.size(); ++j) {
            const std::int32_t place = group.targets[j];
            text += j > 0 ? ", " : "";
            const bool known = place >= 0 && static_cast<std::size_t>(place) < value.targets.size();
            AppendQuoted(&text, known ? std::string_view(value.targets[place].key) : std::string_view());
        }
        text += "]}";
    }
    text += "}}";
    // The unique_ptr frees the item if parsing throws; release then hands it to the caller.
    auto item = std::make_unique<GRFX_JsonItem>();
    item->Parse(text);
    return item.release();
}

// Each of the three lists that is present replaces the held one as a whole, and an absent one is
// kept. Once `sound` turns false the remaining steps are skipped, and the value is refused at the
// end with a single report.
bool OverrideDataFromJson(const GRFX_JsonItem* item, OverrideDataValue* value) {
    const GRFX_JsonItem* object = ObjectOf(item);
    if (object == nullptr) {
        GRFX_Report("override data in preset or window data is no object; the data is kept");
        return false;
    }
    // Working on a copy provides the lists that the JSON leaves out, and keeps the caller's value
    // intact until everything has been checked.
    OverrideDataValue read = *value;
    bool sound = true;
    // The version is not carried over from the held value: data without "dataVersion" counts as
    // version 0.
    read.version = 0;
    if (const GRFX_JsonItem* version = ExactMember(object, "dataVersion"))
        sound = grfx_json::IsFiniteNumber(version) && ToInt32(version->number, &read.version);

    const GRFX_JsonItem* targets = nullptr;
    const GRFX_JsonItem* params = nullptr;
    const GRFX_JsonItem* groups = nullptr;
    sound = sound && OptionalContainer(object, "targets", false, &targets) &&
            OptionalContainer(object, "params", false, &params) &&
            OptionalContainer(object, "groups", false, &groups);

    // Targets: one per member, named by it.
    if (sound && targets != nullptr) {
        // Every element starts from its defaults, so a member without "enabled" or "name" gets the
        // default and not what an earlier target in that place had. An empty object empties the
        // list.
        read.targets.assign(targets->children.size(), OverrideTargetData{});
        for (std::size_t i = 0; sound && i < targets->children.size(); ++i) {
            const GRFX_JsonItem* member = targets->children[i];
            const GRFX_JsonItem* fields = ObjectOf(member);
            OverrideTargetData& target = read.targets[i];
            sound = fields != nullptr && member->key != nullptr &&
                    OptionalText(fields, "name", &target.label) &&
                    OptionalSwitch(fields, "enabled", &target.switchedOn);
            if (sound)
                target.key = member->key;
        }
    }
    // Parameters, each with its place and its affected entries.
    if (sound && params != nullptr) {
        read.params.assign(params->children.size(), OverrideParamData{});
        for (std::size_t i = 0; sound && i < params->children.size(); ++i) {
            const GRFX_JsonItem* member = params->children[i];
            const GRFX_JsonItem* fields = ObjectOf(member);
            OverrideParamData& param = read.params[i];
            const GRFX_JsonItem* affected = nullptr;
            sound = fields != nullptr && member->key != nullptr &&
                    OptionalText(fields, "name", &param.label) &&
                    OptionalSwitch(fields, "enabled", &param.switchedOn) &&
                    OptionalInt(fields, "index", &param.controlsIndex) &&
                    OptionalContainer(fields, "affected", true, &affected);
            // Leaves before the key is copied, since it may be null here.
            if (!sound)
                break;
            param.key = member->key;
            param.place = static_cast<std::int32_t>(i);
            if (affected == nullptr)
                continue;
            // Sized once up front, so entry j of the array fills element j directly.
            param.affected.resize(affected->children.size());
            for (std::size_t j = 0; sound && j < affected->children.size(); ++j) {
                const GRFX_JsonItem* entry = ObjectOf(affected->children[j]);
                std::string name;
                std::string target;
                sound = entry != nullptr && OptionalText(entry, "name", &name) &&
                        OptionalText(entry, "target", &target);
                if (sound) {
                    CopyOverrideField(param.affected[j].name, name, "an entry name");
                    CopyOverrideField(param.affected[j].target, target, "an entry target");
                }
            }
        }
    }
    // Groups: their parameter and target keys become places.
    if (sound && groups != nullptr) {
        // Keys are looked up in read.params and read.targets, which by now hold the new lists, or
        // the held ones where the JSON had none. This block must therefore stay behind the two
        // above.
        read.groups.assign(groups->children.size(), OverrideGroupData{});
        for (std::size_t i = 0; sound && i < groups->children.size(); ++i) {
            const GRFX_JsonItem* member = groups->children[i];
            const GRFX_JsonItem* fields = ObjectOf(member);
            OverrideGroupData& group = read.groups[i];
            std::string label;
            const GRFX_JsonItem* groupParams = nullptr;
            const GRFX_JsonItem* groupTargets = nullptr;
            sound = fields != nullptr && member->key != nullptr && OptionalText(fields, "name", &label) &&
                    OptionalSwitch(fields, "enabled", &group.switchedOn) &&
                    OptionalContainer(fields, "params", true, &groupParams) &&
                    OptionalContainer(fields, "targets", true, &groupTargets) &&
                    (groupParams == nullptr || PlacesFromKeys(groupParams, read.params, &group.params)) &&
                    (groupTargets == nullptr || PlacesFromKeys(groupTargets, read.targets, &group.targets));
            if (sound) {
                // The fields have a fixed size, so a long key or label is cut and reported here
                // without making the data unsound.
                CopyOverrideField(group.key, member->key, "a group key");
                CopyOverrideField(group.label, label, "a group label");
            }
        }
    }
    // Places of kept groups must still name elements of possibly replaced lists.
    for (const OverrideGroupData& group : read.groups) {
        // This matters when the JSON replaces parameters or targets but has no "groups". A kept
        // group with place 2 and a new list of two parameters fails, as 2 < 2 is false, and the
        // whole value is refused. The check covers the range only: a place still in range now
        // names whatever the new list has there.
        for (std::int32_t place : group.params)
            sound = sound && place >= 0 && static_cast<std::size_t>(place) < read.params.size();
        for (std::int32_t place : group.targets)
            sound = sound && place >= 0 && static_cast<std::size_t>(place) < read.targets.size();
    }
    if (!sound) {
        GRFX_Report("override data in preset or window data is damaged; the data is kept");
        return false;
    }
    *value = std::move(read);
    return true;
}

// ---- Override value: handler ----

bool OverrideDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    return OverrideDataFromJson(value, &data);
}

// Wraps the value in an element with time 0. SetDataWithJson takes the inner "value" object, not
// this whole element. The caller owns the result.
GRFX_JsonItem* OverrideDataHandler::GetDataToJson() {
    auto element = std::unique_ptr<GRFX_JsonItem>(grfx_json::NewParsed("{\"time\": 0}"));
    grfx_json::AddKeyed(element.get(), "value", OverrideDataToJson(data));
    return element.release();
}

std::vector<unsigned char> OverrideDataHandler::Payload() const {
    return OverrideDataPayload(data);
}

// Returns false only for damage. True also covers a block without payload, which leaves the data
// as it is, so true does not mean that new data was read.
bool OverrideDataHandler::ReadBlock(const void* block, std::size_t size) {
    GRFX_ArbBlockView view;
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(block, size, &view);
    if (check != GRFX_ArbCheck::ok) {
        std::fprintf(stderr, "Quorvale: stored override data is damaged (%s); it is not taken\n",
                     GRFX_ArbCheckText(check));
        return false;
    }
    if (view.length == 0)
        return true;
    if (!ReadOverrideDataPayload(view.payload, view.length, &data)) {
        GRFX_Report(
            "stored override data is damaged (a count, text or place runs past its data); it is not taken");
        return false;
    }
    return true;
}

// ---- Layer-ID list ----

std::vector<unsigned char> LayerIDArrayPayload(const std::vector<std::int32_t>& ids) {
    // The count and then the IDs, 4 bytes each: three IDs take 16 bytes, an empty list 4.
    std::vector<unsigned char> out;
    GRFX_PutValue<std::int32_t>(&out, static_cast<std::int32_t>(ids.size()));
    for (std::int32_t id : ids)
        GRFX_PutValue<std::int32_t>(&out, id);
    return out;
}

// Accepts an object whose "layerIDs" is an array of numbers, each cut to a whole int32. One
// element of another kind refuses the whole set. Without a preset handler the IDs are taken as
// they stand.
bool LayerIDArrayDataHandler::SetDataWithJson(const GRFX_JsonItem* value) {
    const GRFX_JsonItem* list = ExactMember(ObjectOf(value), "layerIDs");
    std::vector<std::int32_t> ids;
    bool sound = list != nullptr && list->type == GRFX_JSON_ARRAY;
    for (std::size_t i = 0; sound && i < list->children.size(); ++i) {
        std::int32_t id = 0;
        sound = grfx_json::IsFiniteNumber(list->children[i]) && ToInt32(list->children[i]->number, &id);
        ids.push_back(id);
    }
    if (!sound) {
        GRFX_Report("a layer set in preset data has no \"layerIDs\" array of layer IDs; the set is kept");
        return false;
    }
    // An empty array is accepted but does not clear the set: the IDs held so far stay.
    if (ids.empty())
        return true;
    // In a preset the IDs name the preset's layers: each becomes the layer the preset made for it
    // (0, no layer, when the preset lists none).
    if (presetHandler != nullptr)
        for (std::int32_t& id : ids) {
            // IDs of 0 or less name no layer and are not looked up. An unlisted layer keeps its
            // position as 0, so the list does not shrink: if the preset made layer 12 for 5 and
            // does not list 9, then [5, 0, 9] becomes [12, 0, 0]. Only the result -1 is reported.
            const std::int32_t mapped = id > 0 ? presetHandler->SearchPresetLayerIds(id) : 0;
            if (mapped == -1)
                GRFX_Report(
                    "a layer set in preset data names a layer the preset does not list; it is left out");
            id = mapped > 0 ? mapped : 0;
        }
    layerIDs = std::move(ids);
    return true;
}

// More than a plain getter: with a preset being written, it also adds the held layers to the
// preset's layer list. The IDs in the JSON are the held ones, unchanged.
GRFX_JsonItem* LayerIDArrayDataHandler::GetDataToJson() {
    // Written into a preset, the layers are listed among its peripherals so that applying it maps them.
    PresetsPeripheralsNodeData* peripheral = presetHandler != nullptr ? presetHandler->peripheral : nullptr;
    if (peripheral != nullptr && peripheral->layers != nullptr)
        for (std::int32_t id : layerIDs)
            if (id > 0 && peripheral->FindWritten(id) == nullptr) {
                // Both IDs are set to the layer's present ID, so the numbers written to the JSON
                // below are the same ones the preset lists for these layers. Layers found as
                // written already are not added again.
                KM_preset_layer_data layer;
                layer.layerId = id;
                layer.presetUid = id;
                peripheral->layers->push_back(layer);
            }
    std::string text = "{\"time\": 0, \"value\": {\"layerIDs\": [";
    for (std::size_t i = 0; i < layerIDs.size(); ++i)
        text += (i > 0 ? ", " : "") + std::to_string(layerIDs[i]);
    text += "]}}";
    return grfx_json::NewParsed(text.c_str());
}

std::vector<unsigned char> LayerIDArrayDataHandler::Payload() const {
    return LayerIDArrayPayload(layerIDs);
}

// As with the JSON form, a set without IDs leaves the held ones in place and returns true, whether
// the payload is missing or its count is 0.
bool LayerIDArrayDataHandler::ReadBlock(const void* block, std::size_t size) {
    GRFX_ArbBlockView view;
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(block, size, &view);
    if (check != GRFX_ArbCheck::ok) {
        std::fprintf(stderr, "Quorvale: a stored layer set is damaged (%s); it is not taken\n",
                     GRFX_ArbCheckText(check));
        return false;
    }
    if (view.length == 0)
        return true;
    PayloadReader reader(view.payload, view.length);
    std::int32_t count = 0;
    if (!reader.Count(4, &count)) {
        GRFX_Report("a stored layer set is damaged (its count runs past its data); it is not taken");
        return false;
    }
    if (count == 0)
        return true;
    std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
    // The results of the reads are not looked at because Count was given 4 bytes per ID and has
    // already refused a count that runs past the data. Changing the stored size of an ID means
    // changing that number as well.
    for (std::int32_t& id : ids)
        reader.Value(&id);
    layerIDs = std::move(ids);
    return true;
}
