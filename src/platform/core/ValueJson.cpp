/*
 * Turns a Value into JSON text in one recursive walk that appends to a single string. Scalars are
 * written directly, and text goes through one escaping helper that works on decoded code points.
 * Arrays, maps and objects put their identity on a stack of ancestors while their contents are
 * written, which is how a value that contains itself is recognised. Values that JSON has no form
 * for come out as null, so array positions and member names are kept.
 */
#include "platform/core/Value.h"

#include "platform/core/Object.h"
#include "platform/core/Utf16.h"

#include <cmath>
#include <string>
#include <vector>

namespace platform {

namespace {

void appendJsonString(std::string& out, std::string_view s) {
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    size_t pos = 0;
    while (pos < s.size()) {
        const auto byte = static_cast<unsigned char>(s[pos]);
        // Plain ASCII is copied without decoding. Everything else, including all bytes from 0x80
        // up, goes to the decoder below, which moves pos past the whole sequence.
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            out += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const char32_t cp = Utf16::nextCodePoint(s, pos);
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Control characters and lone surrogates (which UTF-8 cannot carry) as escapes.
                if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    out += "\\u";
                    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(cp >> shift) & 0xF];
                } else {
                    Utf16::appendCodePoint(out, cp);
                }
        }
    }
    out += '"';
}

class JsonWriter {
public:
    std::string out;

    void write(const Value& v) {
        switch (v.type()) {
            case ValueType::Undefined:
            case ValueType::Null:
            case ValueType::Function: out += "null"; return;
            case ValueType::Bool: out += v.asBool() ? "true" : "false"; return;
            case ValueType::Int: out += std::to_string(v.asInt()); return;
            case ValueType::Double: {
                const double d = v.asNumber();
                // JSON has no NaN or Infinity.
                out += std::isfinite(d) ? numberToString(d) : "null";
                return;
            }
            case ValueType::String: appendJsonString(out, v.asString()); return;
            case ValueType::Date: {
                const double t = v.asDate()->time;
                if (Date::validTime(t)) {
                    appendJsonString(out, Date::isoText(t));
                } else {
                    out += "null";
                }
                return;
            }
            case ValueType::Xml: appendJsonString(out, v.asXml()->markup); return;
            // Arrays, maps and objects leave the switch here; every case above returns before the
            // ancestor stack is touched.
            default: break;
        }
        // Only what encloses this value counts as a cycle; a value shared by two branches is
        // written in both.
        const void* id = v.referenceId();
        if (std::find(_ancestors.begin(), _ancestors.end(), id) != _ancestors.end()) {
            out += "\"[Circular]\"";
            return;
        }
        // Pushed only after the check and popped at the end, so the stack holds exactly the
        // containers now being written.
        _ancestors.push_back(id);
        if (v.isArray()) {
            out += '[';
            const ValueList& elements = v.asArray()->elements;
            for (size_t i = 0; i < elements.size(); ++i) {
                if (i) out += ',';
                write(elements[i]);
            }
            out += ']';
        } else if (v.isMap()) {
            out += '{';
            writeMembers(v.asMap()->entries(), true);
            out += '}';
        } else {
            const Object& object = *v.asObject();
            out += '{';
            bool first = true;
            // Declared properties come first, then the dynamic ones. Write-only properties are
            // skipped before the comma logic, so they leave no stray separator.
            for (const PropertyInfo* p : object.classInfo().allProperties()) {
                if (!p->readable()) continue;
                if (!first) out += ',';
                first = false;
                appendJsonString(out, p->name);
                out += ':';
                write(p->getter(object));
            }
            // Passing first on lets the dynamic members continue the same comma sequence: it is
            // still true if no declared property was written.
            writeMembers(object.dynamicMembers().entries(), first);
            out += '}';
        }
        _ancestors.pop_back();
    }

private:
    void writeMembers(const std::vector<std::pair<std::string, Value>>& entries, bool first) {
        for (const auto& [key, value] : entries) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, key);
            out += ':';
            write(value);
        }
    }

    std::vector<const void*> _ancestors;
};

}  // namespace

std::string Value::toJson() const {
    JsonWriter writer;
    writer.write(*this);
    return std::move(writer.out);
}

}  // namespace platform
