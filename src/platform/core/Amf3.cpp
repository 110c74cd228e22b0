// Sections: markers and limits, the encoder, the decoder.
#include "platform/core/Amf3.h"

#include "platform/core/CycleCollector.h"
#include "platform/core/Object.h"

#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

// ---- Markers and limits ------------------------------------------------------------------------

enum Marker : uint8_t {
    // A marker byte opens each value. These first four are the whole value; the others are
    // followed by a payload.
    UNDEFINED_MARKER = 0x00,
    NULL_MARKER = 0x01,
    FALSE_MARKER = 0x02,
    TRUE_MARKER = 0x03,
    INTEGER_MARKER = 0x04,
    DOUBLE_MARKER = 0x05,
    STRING_MARKER = 0x06,
    // Accepted when decoding only. The encoder writes XML_MARKER, so such a value changes its
    // marker on a round trip.
    XML_DOC_MARKER = 0x07,
    DATE_MARKER = 0x08,
    ARRAY_MARKER = 0x09,
    OBJECT_MARKER = 0x0A,
    XML_MARKER = 0x0B,
    BYTE_ARRAY_MARKER = 0x0C,
    DICTIONARY_MARKER = 0x11,
};

// The largest value a U29 can hold, 536870911, also used as a mask that cuts an int to 29 bits.
constexpr uint32_t U29_MAX = (1u << 29) - 1;
// The integer marker covers -268435456 to 268435455; the encoder writes ints outside that range as
// doubles.
constexpr int32_t INT29_MIN = -(1 << 28);
constexpr int32_t INT29_MAX = (1 << 28) - 1;
// Lengths and indices sit above a flag bit in a U29.
constexpr size_t MAX_LENGTH = (1u << 28) - 1;
// Sealed member counts sit above four flag bits.
constexpr size_t MAX_SEALED = (1u << 25) - 1;

// Names only the kinds the decoder recognises but refuses. Null tells readValue to report an
// unknown marker instead.
const char* markerName(uint8_t marker) {
    switch (marker) {
        case BYTE_ARRAY_MARKER: return "byte array";
        case 0x0D: return "int vector";
        case 0x0E: return "uint vector";
        case 0x0F: return "double vector";
        case 0x10: return "object vector";
        case DICTIONARY_MARKER: return "dictionary";
        default: return nullptr;
    }
}

// ---- Encoder -----------------------------------------------------------------------------------

class Encoder {
public:
    std::vector<uint8_t> out;

    // Writes the marker, then the payload, and recurses through the container writers. References
    // are indices into this encoder's tables, so one Encoder must serve exactly one output.
    // Functions are written as undefined.
    void writeValue(const Value& v) {
        switch (v.type()) {
            case ValueType::Undefined:
            case ValueType::Function: out.push_back(UNDEFINED_MARKER); return;
            case ValueType::Null: out.push_back(NULL_MARKER); return;
            case ValueType::Bool: out.push_back(v.asBool() ? TRUE_MARKER : FALSE_MARKER); return;
            case ValueType::Int:
                if (v.asInt() >= INT29_MIN && v.asInt() <= INT29_MAX) {
                    out.push_back(INTEGER_MARKER);
                    // Masking keeps the low 29 bits of the two's complement form: -1 becomes
                    // 0x1FFFFFFF and is written as 04 FF FF FF FF.
                    writeU29(static_cast<uint32_t>(v.asInt()) & U29_MAX);
                } else {
                    writeDouble(v.asNumber());
                }
                return;
            case ValueType::Double: writeDouble(v.asNumber()); return;
            case ValueType::String:
                out.push_back(STRING_MARKER);
                writeText(v.asString());
                return;
            case ValueType::Date:
                out.push_back(DATE_MARKER);
                // The reference check comes after the marker, because a reference stands in place
                // of the payload, not of the marker.
                if (writeReference(v)) return;
                // A date has no length, so its header is just the flag bit that says the content
                // follows.
                writeU29(1);
                writeDoubleBits(v.asDate()->time);
                return;
            case ValueType::Xml: {
                out.push_back(XML_MARKER);
                if (writeReference(v)) return;
                const std::string& markup = v.asXml()->markup;
                // The markup bypasses writeText and the text table, as readXml on the other side
                // reads raw bytes.
                writeU29(lengthField(markup.size(), "XML text") << 1 | 1);
                out.insert(out.end(), markup.begin(), markup.end());
                return;
            }
            case ValueType::Array: writeArray(v); return;
            case ValueType::Map: writeMap(v); return;
            case ValueType::Object: writeObject(v); return;
        }
    }

private:
    // Counts one nesting level for as long as it lives, which bounds the recursion and so the
    // stack. The constructor takes its step back before throwing, since the destructor does not
    // run for an object that was never completed.
    struct Nest {
        explicit Nest(int& depth) : _depth(depth) {
            if (++_depth > AMF3_MAX_DEPTH) {
                --_depth;
                throw Amf3Error("cannot encode: values nest deeper than " + std::to_string(AMF3_MAX_DEPTH) + " levels");
            }
        }
        ~Nest() { --_depth; }
        int& _depth;
    };

    using Members = std::vector<std::pair<std::string, Value>>;

    // Guards lengths and table indices before they are shifted over the flag bit. The largest
    // allowed, 268435455, gives 268435455 << 1 | 1 = 536870911, which just fills a U29.
    static uint32_t lengthField(size_t n, const char* what) {
        if (n > MAX_LENGTH) throw Amf3Error(std::string("cannot encode: ") + what + " is too long for AMF3");
        return static_cast<uint32_t>(n);
    }

    // Writes 7 bits per byte, highest first, with the top bit set while more bytes follow. 300
    // takes two bytes: 300 >> 7 is 2, giving 0x82, and the low 7 bits are 0x2C. `v` must not
    // exceed U29_MAX.
    void writeU29(uint32_t v) {
        if (v < 0x80) {
            out.push_back(static_cast<uint8_t>(v));
        } else if (v < 0x4000) {
            out.push_back(static_cast<uint8_t>(v >> 7 | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        } else if (v < 0x200000) {
            out.push_back(static_cast<uint8_t>(v >> 14 | 0x80));
            out.push_back(static_cast<uint8_t>((v >> 7 & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0x7F));
        } else {
            // A fourth byte carries 8 bits and no continuation flag, hence shifts of 22, 15 and 8
            // rather than multiples of 7.
            out.push_back(static_cast<uint8_t>(v >> 22 | 0x80));
            out.push_back(static_cast<uint8_t>((v >> 15 & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>((v >> 8 & 0x7F) | 0x80));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }

    void writeDoubleBits(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // Shifting the value puts the highest byte first on any machine: 1.0 is written as 3F F0
        // and six zero bytes.
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
    }

    void writeDouble(double d) {
        out.push_back(DOUBLE_MARKER);
        writeDoubleBits(d);
    }

    // UTF-8-vr: a text, or the index of an equal text written before. "" is never a reference.
    void writeText(const std::string& s) {
        // The empty text does not enter the table. The decoder skips it too; otherwise every later
        // index would be off by one.
        if (s.empty()) {
            writeU29(1);
            return;
        }
        if (const auto it = _strings.find(s); it != _strings.end()) {
            writeU29(it->second << 1);
            return;
        }
        // The length counts bytes, not characters. A first "ab" is written as 05 61 62; if it got
        // index 0, the next "ab" is the single byte 00.
        writeU29(lengthField(s.size(), "a text") << 1 | 1);
        // The index is the table's size before the insertion, which matches the order in which the
        // decoder appends texts.
        _strings.emplace(s, lengthField(_strings.size(), "the text table"));
        out.insert(out.end(), s.begin(), s.end());
    }

    // Writes the reference when `v` was written before; otherwise enters it in the table (and
    // keeps it alive, so that no later value can reuse its address) and returns false.
    bool writeReference(const Value& v) {
        // Lookup goes by identity, not content: two equal but separate arrays are both written in
        // full. Dates, XML, arrays, maps and objects share one numbering.
        if (const auto it = _objects.find(v.referenceId()); it != _objects.end()) {
            writeU29(it->second << 1);
            return true;
        }
        // Entered before the caller writes any content, so a value that contains itself meets a
        // reference instead of recursing for ever.
        _objects.emplace(v.referenceId(), lengthField(_objects.size(), "the object table"));
        _keepAlive.push_back(v);
        return false;
    }

    void writeArray(const Value& v) {
        out.push_back(ARRAY_MARKER);
        if (writeReference(v)) return;
        // Comes after the reference check, so a reference to an earlier array costs no depth.
        Nest nest(_depth);
        const Array& array = *v.asArray();
        // The header counts only the dense elements; named members come first and are ended by an
        // empty name. The array [7, 8] is written as 09 05 01 04 07 04 08.
        writeU29(lengthField(array.length(), "an array") << 1 | 1);
        for (const auto& [name, value] : array.members.entries()) {
            // An empty name ends the named part; there is no way to write it as a member.
            if (name.empty()) throw Amf3Error("cannot encode an array member with an empty name");
            writeText(name);
            writeValue(value);
        }
        writeU29(1);
        for (const Value& element : array.elements) writeValue(element);
    }

    // A map is an anonymous object whose members are all dynamic, so maps share one traits entry
    // under the null key. If an empty map is the first value, it is written as 0A 0B 01 01.
    void writeMap(const Value& v) {
        out.push_back(OBJECT_MARKER);
        if (writeReference(v)) return;
        Nest nest(_depth);
        writeBody(nullptr, "", {}, {}, true, v.asMap()->entries());
    }

    // Collects the declared properties and the dynamic members, then writes a typed body if the
    // class has an alias, or an anonymous one otherwise.
    void writeObject(const Value& v) {
        out.push_back(OBJECT_MARKER);
        if (writeReference(v)) return;
        Nest nest(_depth);
        const Object& object = *v.asObject();
        const ClassInfo& info = object.classInfo();
        std::vector<std::string> names;
        ValueList values;
        for (const PropertyInfo* p : info.allProperties()) {
            // Only properties that can be both read and set are sent, because the decoder restores
            // members by setting them.
            if (!p->readable() || !p->writable()) continue;
            names.push_back(p->name);
            values.push_back(p->getter(object));
        }
        Members dynamicMembers;
        if (info.isDynamic()) {
            for (const auto& entry : object.dynamicMembers().entries()) {
                // A dynamic member with the name of any declared property is dropped, so that one
                // name cannot stand for two values.
                if (!info.property(entry.first)) dynamicMembers.push_back(entry);
            }
        }
        if (const std::string* alias = ClassRegistry::instance().aliasOf(info)) {
            writeBody(&info, std::string(*alias), names, values, info.isDynamic(), dynamicMembers);
            return;
        }
        // Without an alias the class cannot be named in the data, so the properties become
        // ordinary dynamic members, declared ones first. Decoding then yields a map, not an object
        // of the class.
        Members members;
        for (size_t i = 0; i < names.size(); ++i) members.emplace_back(names[i], values[i]);
        members.insert(members.end(), dynamicMembers.begin(), dynamicMembers.end());
        writeBody(nullptr, "", {}, {}, true, members);
    }

    // An object body: traits (by reference when the same class was written before), sealed
    // values, then the dynamic members ended by "". `traitsKey` is the class, or null for an
    // anonymous object.
    void writeBody(const ClassInfo* traitsKey, const std::string& className, std::vector<std::string> sealedNames,
                   ValueList sealedValues, bool dynamic, const Members& dynamicMembers) {
        bool hasEmptyName = false;
        for (const auto& entry : dynamicMembers) hasEmptyName = hasEmptyName || entry.first.empty();
        const Members* dynamicPart = &dynamicMembers;
        const Members none;
        // Traits can be shared if the key determines their names. A class always gives the same
        // sealed list, and the null key stands for no sealed names at all.
        bool shareable = sealedNames.empty() || traitsKey;
        if (hasEmptyName) {
            // "" would end the dynamic part early, so these members go as sealed members of traits
            // of their own; decoding sets sealed and dynamic members alike.
            for (const auto& [name, value] : dynamicMembers) {
                sealedNames.push_back(name);
                sealedValues.push_back(value);
            }
            // Only the members are moved: the dynamic flag stays as it was, so a dynamic body
            // still ends with an empty name.
            dynamicPart = &none;
            // These names belong to this one object. Stored under the shared key, they would be
            // applied to later objects with other members.
            shareable = false;
        }
        // The limit leaves room for four flag bits: 33554431 << 4 | 15 is 536870911, the U29
        // maximum.
        if (sealedNames.size() > MAX_SEALED) throw Amf3Error("cannot encode: an object has too many members for AMF3");

        const auto known = shareable ? _traits.find(traitsKey) : _traits.end();
        if (known != _traits.end()) {
            // The low bits 01 mean an inline object with known traits, so traits index 3 gives 3
            // << 2 | 1 = 13.
            writeU29(known->second << 2 | 1);
        } else {
            // The low bits 11 mean that object and traits are both inline, and 0x08 marks a
            // dynamic part. Two sealed members give 0x23, or 0x2B with a dynamic part.
            writeU29(static_cast<uint32_t>(sealedNames.size()) << 4 | (dynamic ? 0x08 : 0) | 0x03);
            writeText(className);
            for (const std::string& name : sealedNames) writeText(name);
            // Counted even when the traits are not shared, because the decoder stores every inline
            // set and numbers them in that order. This happens before the values are written, so a
            // nested object of the same class can already refer to these traits.
            const uint32_t index = lengthField(_traitsCount++, "the traits table");
            if (shareable) _traits.emplace(traitsKey, index);
        }
        // Sealed values carry no names; their order must match the names in the traits.
        for (const Value& value : sealedValues) writeValue(value);
        if (!dynamic) return;
        for (const auto& [name, value] : *dynamicPart) {
            writeText(name);
            writeValue(value);
        }
        // The empty name that ends the dynamic part. A body without the dynamic flag has no such
        // end and returns above.
        writeU29(1);
    }

    std::unordered_map<std::string, uint32_t> _strings;
    // Keyed by address, which stays unique only while _keepAlive holds the values.
    std::unordered_map<const void*, uint32_t> _objects;
    // A property getter may return a new object that nothing else owns, so the encoder itself must
    // hold it until the output is complete.
    ValueList _keepAlive;
    std::unordered_map<const ClassInfo*, uint32_t> _traits;  // null: anonymous dynamic, no sealed members
    // Can run ahead of _traits.size(), since traits that are not shared take a number without an
    // entry.
    size_t _traitsCount = 0;
    int _depth = 0;
};

// ---- Decoder -----------------------------------------------------------------------------------

class Decoder {
public:
    // The data is borrowed and must outlive the decoder. The budget for member names grows with
    // the input: 100 bytes allow 6400 + 1048576 = 1054976 bytes of names.
    Decoder(const uint8_t* data, size_t size) : _data(data), _size(size), _keyBudget(64 * size + (1u << 20)) {}

    size_t position() const { return _pos; }

    // After a failure nobody receives what was decoded; emptying it breaks the cycles that
    // references may have closed, which would otherwise keep it alive for ever.
    void discard() {
        // Containers enter this table before their members are read, so half-filled ones are
        // reached as well.
        for (const Value& v : _objects) {
            if (v.isArray()) {
                v.asArray()->elements.clear();
                v.asArray()->members.clear();
            } else if (v.isMap()) {
                v.asMap()->clear();
            } else if (v.isObject()) {
                v.asObject()->dynamicMembers().clear();
            }
        }
    }

    // After a success, what the result does not reach (a member written twice, the first value
    // dropped) may still hold a cycle through the reference table; it goes with the table.
    void releaseUnreached() { CycleCollector::release(_objects); }

    // Reads one marker and its payload, recursing for containers. It mirrors writeValue, and both
    // must add to the text, object and traits tables at the same points, or references resolve to
    // the wrong entry.
    Value readValue() {
        const size_t at = _pos;
        const uint8_t marker = readByte();
        switch (marker) {
            case UNDEFINED_MARKER: return Value();
            case NULL_MARKER: return Value(nullptr);
            case FALSE_MARKER: return Value(false);
            case TRUE_MARKER: return Value(true);
            case INTEGER_MARKER: {
                // Bit 28 is the sign: 0x1FFFFFFF gains the top three bits and becomes -1, while
                // 0x0FFFFFFF stays 268435455.
                uint32_t v = readU29();
                // Sign-extend the 29-bit value.
                return Value(static_cast<int32_t>(v & 0x10000000 ? v | 0xE0000000 : v));
            }
            case DOUBLE_MARKER: return Value(readDouble());
            case STRING_MARKER: return readText();
            case XML_DOC_MARKER:
            case XML_MARKER: return readXml();
            case DATE_MARKER: return readDate();
            case ARRAY_MARKER: return readArray();
            case OBJECT_MARKER: return readObject();
            default:
                // Both branches end in fail(), which does not return, so the switch needs no value
                // after it.
                if (const char* name = markerName(marker)) {
                    fail(at, std::string("unsupported ") + name + " marker " + hex(marker));
                }
                fail(at, "unknown marker " + hex(marker));
        }
    }

private:
    struct Traits {
        Value className;
        std::vector<Value> sealedNames;  // table texts, shared rather than copied
        bool dynamic;
        // Null when the traits have no class name, the alias is unknown or the class has no
        // constructor; readObject then builds a map.
        const ClassInfo* cls;
    };

    // The constructor does not undo its step before throwing, unlike the encoder's Nest, because
    // fail() ends the whole decoding and the count is not used again.
    struct Nest {
        Nest(Decoder& d, size_t at) : _d(d) {
            if (++_d._depth > AMF3_MAX_DEPTH) {
                _d.fail(at, "values nest deeper than " + std::to_string(AMF3_MAX_DEPTH) + " levels");
            }
        }
        ~Nest() { --_d._depth; }
        Decoder& _d;
    };

    static std::string hex(uint8_t b) {
        static const char DIGITS[] = "0123456789ABCDEF";
        return std::string("0x") + DIGITS[b >> 4] + DIGITS[b & 0xF];
    }

    [[noreturn]] void fail(size_t at, const std::string& what) const {
        throw Amf3Error("AMF3 decoding error at offset " + std::to_string(at) + ": " + what);
    }

    // Cannot wrap below zero: each read checks the bounds before it moves _pos, so _pos stays at
    // or below _size.
    size_t remaining() const { return _size - _pos; }

    uint8_t readByte() {
        if (_pos >= _size) fail(_pos, "unexpected end of data");
        return _data[_pos++];
    }

    // Takes up to three bytes of 7 bits, then a fourth with all 8, so the result stays within 29
    // bits. For 82 2C the first byte leaves 2, and 2 << 7 | 0x2C is 300.
    uint32_t readU29() {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            const uint8_t b = readByte();
            if (!(b & 0x80)) return v << 7 | b;
            v = v << 7 | (b & 0x7F);
        }
        return v << 8 | readByte();
    }

    double readDouble() {
        // One check covers all eight bytes, which the loop then reads without further tests.
        if (remaining() < 8) fail(_pos, "unexpected end of data in a double");
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | _data[_pos++];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    std::string readBytes(size_t n, size_t at, const char* what) {
        // Compared with what is left rather than by adding to _pos, so a huge length cannot
        // overflow, and it is refused before any memory is allocated.
        if (n > remaining()) {
            fail(at, std::string(what) + " of " + std::to_string(n) + " bytes runs past the end of the data (" +
                         std::to_string(remaining()) + " left)");
        }
        std::string s(reinterpret_cast<const char*>(_data + _pos), n);
        _pos += n;
        return s;
    }

    Value readText() {
        const size_t at = _pos;
        const uint32_t header = readU29();
        // A clear low bit means a reference: header 06 is text 3. With the bit set, the rest is a
        // length in bytes: 07 is a new text of 3 bytes.
        if (!(header & 1)) {
            const uint32_t index = header >> 1;
            if (index >= _strings.size()) {
                fail(at, "text reference " + std::to_string(index) + " beyond the " + std::to_string(_strings.size()) +
                             " texts read so far");
            }
            return _strings[index];
        }
        const size_t length = header >> 1;
        // Returned without a table entry, as writeText does not number empty texts either.
        if (length == 0) return Value(std::string());
        Value text(readBytes(length, at, "a text"));
        _strings.push_back(text);
        return text;
    }

    // A member name costs its length each time it is used, so that a long text repeated by
    // reference as the name of many members cannot make decoding run for ever.
    const std::string& memberName(const Value& name, size_t at) {
        // The returned reference points into the text that `name` holds, so callers must keep that
        // Value alive while they use the key.
        const std::string& s = name.asString();
        // Tested before the subtraction, because the unsigned budget would otherwise wrap round to
        // a huge value.
        if (s.size() > _keyBudget) fail(at, "member names take far more work than the size of the data allows");
        _keyBudget -= s.size();
        return s;
    }

    // The object table entry for a reference header (low bit 0), checked to be of `kind`.
    Value objectReference(uint32_t header, size_t at, ValueType kind, ValueType otherKind) {
        const uint32_t index = header >> 1;
        if (index >= _objects.size()) {
            fail(at, "object reference " + std::to_string(index) + " beyond the " + std::to_string(_objects.size()) +
                         " objects read so far");
        }
        const Value& v = _objects[index];
        // Two kinds are accepted because maps and class objects share one marker. Readers of a
        // single kind pass it twice.
        if (v.type() != kind && v.type() != otherKind) {
            fail(at, "object reference " + std::to_string(index) + " is of kind " + Value::typeName(v.type()) +
                         ", not " + Value::typeName(kind));
        }
        return v;
    }

    Value readXml() {
        const size_t at = _pos;
        const uint32_t header = readU29();
        if (!(header & 1)) return objectReference(header, at, ValueType::Xml, ValueType::Xml);
        // The text is taken directly from the data and does not enter the text table, in step with
        // the encoder.
        std::string markup = readBytes(header >> 1, at, "an XML text");
        XmlDocumentPtr document;
        try {
            document = XmlDocument::parse(std::move(markup));
        } catch (const std::runtime_error& e) {
            // A parser failure is turned into an Amf3Error that gives the offset of the XML
            // header.
            fail(at, std::string("malformed XML: ") + e.what());
        }
        _objects.emplace_back(document);
        return _objects.back();
    }

    Value readDate() {
        const size_t at = _pos;
        const uint32_t header = readU29();
        if (!(header & 1)) return objectReference(header, at, ValueType::Date, ValueType::Date);
        // With the low bit set, the rest of the header is ignored and the eight bytes of the time
        // follow.
        _objects.emplace_back(Date::make(readDouble()));
        return _objects.back();
    }

    Value readArray() {
        const size_t at = _pos;
        const uint32_t header = readU29();
        if (!(header & 1)) return objectReference(header, at, ValueType::Array, ValueType::Array);
        Nest nest(*this, at);
        // The count is read here but used only after the named members, which come first in the
        // data.
        const size_t dense = header >> 1;
        const ArrayPtr array = Array::make();
        // Entered before its members, so that a member can refer back to it.
        _objects.emplace_back(array);
        for (;;) {
            const size_t nameAt = _pos;
            const Value name = readText();
            if (name.asString().empty()) break;
            // `name` is a local, so the key stays valid while readValue adds to the text table.
            const std::string& key = memberName(name, nameAt);
            array->members.set(key, readValue());
        }
        // Every element takes at least one byte.
        if (dense > remaining()) {
            fail(at, "array of " + std::to_string(dense) + " elements runs past the end of the data (" +
                         std::to_string(remaining()) + " bytes left)");
        }
        // The count was checked against the bytes left, so a short input that claims 268435455
        // elements never gets to reserve them.
        array->elements.reserve(dense);
        for (size_t i = 0; i < dense; ++i) array->elements.push_back(readValue());
        return Value(array);
    }

    // Returns an index rather than a reference, because nested objects can add traits and make the
    // vector move its elements. The caller has already found the lowest header bit set.
    size_t readTraits(uint32_t header, size_t at) {
        // A clear second bit means known traits: header 13 is index 3. With it set, 0x2B means new
        // traits with two sealed names and a dynamic part.
        if (!(header & 2)) {
            const uint32_t index = header >> 2;
            if (index >= _traits.size()) {
                fail(at, "traits reference " + std::to_string(index) + " beyond the " + std::to_string(_traits.size()) +
                             " traits read so far");
            }
            return index;
        }
        if (header & 4) fail(at, "externalizable objects are not supported");
        const size_t sealedCount = header >> 4;
        // The class name comes before the sealed names in the data, so it has to be read first.
        Traits traits{readText(), {}, (header & 8) != 0, nullptr};
        // Every sealed name takes at least one byte.
        if (sealedCount > remaining()) {
            fail(at, "traits with " + std::to_string(sealedCount) + " sealed members run past the end of the data");
        }
        traits.sealedNames.reserve(sealedCount);
        for (size_t i = 0; i < sealedCount; ++i) traits.sealedNames.push_back(readText());
        const std::string& className = traits.className.asString();
        if (!className.empty()) {
            // The class is looked up once for each set of traits, not for each object that refers
            // to it.
            const ClassInfo* cls = ClassRegistry::instance().byAlias(className);
            if (cls && cls->constructor()) traits.cls = cls;
        }
        _traits.push_back(std::move(traits));
        return _traits.size() - 1;
    }

    // Resolves the traits, makes the object or map, enters it in the table and then fills in the
    // sealed and dynamic members in the order of the data.
    Value readObject() {
        const size_t at = _pos;
        const uint32_t header = readU29();
        if (!(header & 1)) return objectReference(header, at, ValueType::Map, ValueType::Object);
        const size_t traitsIndex = readTraits(header, at);
        Nest nest(*this, at);

        ObjectPtr object;
        MapPtr map;
        if (const ClassInfo* cls = _traits[traitsIndex].cls) {
            try {
                // The class's own code runs here, and an exception from it becomes a decoding
                // error with an offset.
                object = cls->constructor()();
            } catch (const std::exception& e) {
                fail(at, "making an object of " + cls->qualifiedName() + " failed: " + e.what());
            }
        }
        // Either form is entered before its members are read, so a member can refer back to it. A
        // constructor that returns null leads to a map as well.
        if (object) {
            _objects.emplace_back(object);
        } else {
            map = Map::make();
            _objects.emplace_back(map);
        }
        // Copied out, since nested values append to _objects and a reference to its last element
        // would dangle.
        Value result = _objects.back();
        const auto assign = [&](const std::string& name, const Value& value) {
            if (map) {
                map->set(name, value);
                return;
            }
            // A member the class refuses (read-only, wrong kind, unknown) is left out.
            try {
                object->set(name, value);
            } catch (const std::exception&) {}
        };
        // _traits may grow while members are read, so it is indexed afresh each time.
        for (size_t i = 0; i < _traits[traitsIndex].sealedNames.size(); ++i) {
            // The copy keeps the text alive while reading the value may make _traits move.
            const Value name = _traits[traitsIndex].sealedNames[i];
            const std::string& key = memberName(name, at);
            // Read even if the class will refuse the member; its bytes must be consumed and its
            // objects numbered for the rest to decode correctly.
            const Value value = readValue();
            assign(key, value);
        }
        // Without the flag there is no dynamic part, not even an end mark, so reading a name here
        // would consume the next value.
        if (_traits[traitsIndex].dynamic) {
            for (;;) {
                const size_t nameAt = _pos;
                const Value name = readText();
                if (name.asString().empty()) break;
                const std::string& key = memberName(name, nameAt);
                const Value value = readValue();
                assign(key, value);
            }
        }
        return result;
    }

    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
    int _depth = 0;
    // Falls by the length of each member name used, across the whole input, and is not refilled.
    size_t _keyBudget;
    // Holds the non-empty texts in the order they were read, whether they were values, member
    // names or class names.
    std::vector<Value> _strings;
    std::vector<Value> _objects;
    std::vector<Traits> _traits;
};

}  // namespace

// A new Encoder for each call starts all reference numbering at 0, so each result decodes on its
// own. The move is explicit because a member of a local is not moved automatically on return.
std::vector<uint8_t> encodeAmf3(const Value& v) {
    Encoder encoder;
    encoder.writeValue(v);
    return std::move(encoder.out);
}

namespace {

// Shared by both public overloads. `whole` makes bytes after the value an error; `consumed` may be
// null and is written only when a value was decoded.
Value decode(const uint8_t* data, size_t size, size_t* consumed, bool whole) {
    if (!data || size == 0) throw Amf3Error("AMF3 decoding error at offset 0: no data");
    Decoder decoder(data, size);
    try {
        Value v = decoder.readValue();
        if (whole && decoder.position() != size) {
            throw Amf3Error("AMF3 decoding error at offset " + std::to_string(decoder.position()) + ": " +
                            std::to_string(size - decoder.position()) + " bytes left after the value");
        }
        if (consumed) *consumed = decoder.position();
        // `v` still holds the result here, so only what it does not reach is given up.
        decoder.releaseUnreached();
        return v;
    } catch (...) {
        // Also runs when the value itself was sound but bytes were left over. The original
        // exception is passed on unchanged.
        decoder.discard();
        throw;
    }
}

}  // namespace

// Bytes after the value are allowed, and `consumed` tells the caller where the next one would
// start.
Value decodeAmf3(const uint8_t* data, size_t size, size_t* consumed) { return decode(data, size, consumed, false); }

// The vector must hold exactly one value; an empty vector is refused with the "no data" error.
Value decodeAmf3(const std::vector<uint8_t>& bytes) { return decode(bytes.data(), bytes.size(), nullptr, true); }

}  // namespace platform
