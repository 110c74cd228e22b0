#include "platform/system/TraceFormat.h"

#include <cctype>

namespace platform {

namespace {

constexpr std::string_view OPERATOR = "operator";

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Whether the keyword "operator" starts at `pos` as a whole word.
bool operatorAt(std::string_view s, size_t pos) {
    if (s.compare(pos, OPERATOR.size(), OPERATOR) != 0) return false;
    if (pos > 0 && isIdentifierChar(s[pos - 1])) return false;
    const size_t end = pos + OPERATOR.size();
    return end >= s.size() || !isIdentifierChar(s[end]);
}

// The position just past an operator function's name that starts at `pos` ("operator()",
// "operator<", "operator new[]", "operator bool"), so that its symbols are not read as brackets.
size_t skipOperatorName(std::string_view s, size_t pos) {
    size_t i = pos + OPERATOR.size();
    while (i < s.size() && s[i] == ' ') ++i;
    if (s.compare(i, 2, "()") == 0 || s.compare(i, 2, "[]") == 0) return i + 2;
    const size_t symbolsStart = i;
    while (i < s.size() && std::string_view("+-*/%^&|~!=<>,").find(s[i]) != std::string_view::npos) ++i;
    if (i > symbolsStart) return i;
    // A conversion operator or operator new/delete: the type or keyword runs up to the parameters.
    while (i < s.size() && s[i] != '(') ++i;
    return i;
}

// The qualified name of the outermost function in a signature: the word before the first
// parameter list that is not inside template arguments.
std::string_view qualifiedFunctionName(std::string_view s) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (depth == 0 && operatorAt(s, i)) {
            i = skipOperatorName(s, i);
            if (i >= s.size() || s[i] == '(') return s.substr(start, i - start);
            --i;
            continue;
        }
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0 && c == ' ') {
            start = i + 1;
        } else if (depth == 0 && c == '(') {
            return s.substr(start, i - start);
        }
    }
    return s.substr(start);
}

// The scopes and the function name, split at "::" outside template arguments, each without its
// template arguments.
std::vector<std::string_view> nameParts(std::string_view qualified) {
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (depth == 0 && operatorAt(qualified, i)) break;  // the rest is the operator's own name
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0 && qualified.compare(i, 2, "::") == 0) {
            parts.push_back(qualified.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.push_back(qualified.substr(start));
    for (std::string_view& part : parts) {
        if (part.starts_with(OPERATOR)) continue;
        if (const size_t bracket = part.find('<'); bracket != std::string_view::npos) part = part.substr(0, bracket);
    }
    return parts;
}

}  // namespace

std::string TraceFormat::callerName(std::string_view functionName) {
    std::string_view signature = functionName;
    if (const size_t with = signature.find(" [with "); with != std::string_view::npos) {
        signature = signature.substr(0, with);
    }
    const bool isStatic = signature.starts_with("static ");
    const std::vector<std::string_view> parts = nameParts(qualifiedFunctionName(signature));
    const std::string_view function = parts.back();
    std::string_view className;
    if (parts.size() >= 2 && !parts[parts.size() - 2].empty() &&
        std::isupper(static_cast<unsigned char>(parts[parts.size() - 2].front()))) {
        className = parts[parts.size() - 2];
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string.
    std::string name("[");
    if (!className.empty()) {
        name.append(className);
        if (className == function) return name.append("()]");  // a constructor
        if (isStatic) name.append("$");
        name.append("/");
    }
    return name.append(function).append("()]");
}

std::string TraceFormat::line(const std::source_location& location, const std::vector<std::string>& arguments) {
    std::string out = callerName(location.function_name());
    out += ' ';
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) out += ',';
        out += arguments[i];
    }
    return out;
}

std::string TraceFormat::valueText(const Value& value) { return value.isNullish() ? std::string() : value.toString(); }

}  // namespace platform
