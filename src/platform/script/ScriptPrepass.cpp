// Sections: tokens and the lexer; the analysis of blocks, switches and declarations; assembling
// the two sources.
#include "platform/script/ScriptPrepass.h"

#include "platform/core/Utf16.h"
#include "platform/script/ScriptError.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_set>

namespace platform {

namespace {

// ---- Tokens and the lexer ----------------------------------------------------------------------

enum class TokenKind { Identifier, Number, String, Template, Regex, Punct };

// `text` is a view into the source given to the Lexer, so tokens must not outlive that source.
// `begin` and `end` are byte offsets into it, end exclusive; `line` is where the token starts,
// also when a text or template runs over several lines.
struct Token {
    TokenKind kind;
    size_t begin;
    size_t end;
    int line;
    bool newlineBefore;  // a line terminator lies between this token and the previous one
    std::string_view text;

    bool is(std::string_view s) const {
        return (kind == TokenKind::Punct || kind == TokenKind::Identifier) && text == s;
    }
};

const std::unordered_set<std::string_view>& keywords() {
    static const std::unordered_set<std::string_view> set = {
        "break", "case",   "catch",   "class",   "const",  "continue", "debugger", "default", "delete", "do",
        "else",  "export", "extends", "finally", "for",    "function", "if",       "import",  "in",     "instanceof",
        "new",   "return", "super",   "switch",  "this",   "throw",    "try",      "typeof",  "var",    "void",
        "while", "with",   "yield",   "let",     "static", "null",     "true",     "false"};
    return set;
}

bool isKeyword(std::string_view s) { return keywords().count(s) != 0; }

// Keywords after which an expression starts (so a "/" there begins a regular expression).
bool keywordStartsExpression(std::string_view s) {
    // `of` is listed though keywords() does not have it, as an expression follows it in `for (x of
    // ...)`. `this`, `null`, `true` and `false` are left out: they end an expression, so a "/"
    // after them divides.
    static const std::unordered_set<std::string_view> set = {
        "return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw", "case", "do", "else", "yield"};
    return set.count(s) != 0;
}

// A backslash counts for the sake of Unicode escapes in names, and every byte from 0x80 up so that
// UTF-8 names stay whole. Full-width punctuation therefore lands inside Identifier tokens, which
// is where findSyntaxHint() looks for it. Non-ASCII white space would match as well, so run()
// tests for it separately.
bool isIdentifierByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '\\' || c >= 0x80;
}

// Length of the line terminator at s[i], 0 when there is none (\r\n counts as one).
size_t lineTerminatorAt(std::string_view s, size_t i) {
    // `i` must be less than the size, as the byte is read unchecked. The three-byte sequences are
    // U+2028 and U+2029, which ECMAScript counts as line ends.
    char c = s[i];
    if (c == '\n') return 1;
    if (c == '\r') return (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    if (c == '\xE2' && i + 2 < s.size() && s[i + 1] == '\x80' && (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) return 3;
    return 0;
}

// Length of the white space (other than line terminators) at s[i], 0 when there is none.
size_t whiteSpaceAt(std::string_view s, size_t i) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f') return 1;
    auto at = [&](std::string_view seq) { return s.substr(i, seq.size()) == seq; };
    if (at("\xC2\xA0")) return 2;                            // no-break space
    if (at("\xEF\xBB\xBF") || at("\xE3\x80\x80")) return 3;  // byte order mark, ideographic space
    if (c == '\xE2' && i + 2 < s.size()) {
        auto b1 = static_cast<unsigned char>(s[i + 1]);
        auto b2 = static_cast<unsigned char>(s[i + 2]);
        if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xAF)) return 3;  // U+2000..U+200A, U+202F
        if (b1 == 0x81 && b2 == 0x9F) return 3;                  // U+205F
    }
    return 0;
}

int countLines(std::string_view s) {
    int lines = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = lineTerminatorAt(s, i);
        if (n) {
            ++lines;
            i += n;
        } else {
            ++i;
        }
    }
    return lines;
}

// Cuts the source into tokens just finely enough for the analysis. Operators other than `=>`, `++`
// and `--` come out one character at a time, so `===` is three "=" tokens and equalityAt() puts
// them together again. Malformed input is not refused: it ends up in some token, and the engine
// reports it. One Lexer serves one run(), which moves the tokens out.
class Lexer {
public:
    explicit Lexer(std::string_view src) : _src(src) {}

    std::vector<Token> run() {
        while (_pos < _src.size()) {
            if (skipSpaceAndComments()) continue;
            char c = _src[_pos];
            size_t begin = _pos;
            if (c == '"' || c == '\'') {
                scanString(c);
                emit(TokenKind::String, begin);
            } else if (c == '`') {
                ++_pos;
                scanTemplate(begin);
            } else if (c == '}' && !_templateBraces.empty() && _templateBraces.back() == _braceDepth) {
                // The brace depth is back to what it was at the "${", so this "}" ends the
                // substitution and not an object or block inside it. In `${{a: 1}.a}` the inner
                // "}" is met one level deeper and stays punctuation.
                _templateBraces.pop_back();
                ++_pos;
                scanTemplate(begin);
            } else if (isDigit(c) || (c == '.' && _pos + 1 < _src.size() && isDigit(_src[_pos + 1]))) {
                scanNumber();
                emit(TokenKind::Number, begin);
            } else if (isIdentifierByte(static_cast<unsigned char>(c))) {
                while (_pos < _src.size() && isIdentifierByte(static_cast<unsigned char>(_src[_pos])) &&
                       !whiteSpaceAt(_src, _pos) && !lineTerminatorAt(_src, _pos)) {
                    ++_pos;
                }
                emit(TokenKind::Identifier, begin);
            } else if (c == '/' && regexAllowed()) {
                scanRegex();
                emit(TokenKind::Regex, begin);
            } else {
                scanPunct();
                emit(TokenKind::Punct, begin);
            }
        }
        return std::move(_tokens);
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Closes the token that runs from `begin` to the current position and clears what was noted
    // about the gap before it. The line for the next token is taken up only now, so a token that
    // spans lines keeps the number of its first.
    void emit(TokenKind kind, size_t begin) {
        _tokens.push_back({kind, begin, _pos, _tokenLine, _newline, _src.substr(begin, _pos - begin)});
        _newline = false;
        _lineStart = false;
        _tokenLine = _line;
    }

    // Advances over one line terminator if there is one at the position.
    bool takeLineTerminator() {
        size_t n = lineTerminatorAt(_src, _pos);
        if (!n) return false;
        _pos += n;
        ++_line;
        return true;
    }

    void skipToLineEnd() {
        while (_pos < _src.size() && !lineTerminatorAt(_src, _pos)) ++_pos;
    }

    bool skipSpaceAndComments() {
        if (takeLineTerminator()) {
            _newline = true;
            _lineStart = true;
            _tokenLine = _line;
            return true;
        }
        if (size_t n = whiteSpaceAt(_src, _pos)) {
            _pos += n;
            return true;
        }
        std::string_view rest = _src.substr(_pos);
        // `<!--` and, at the start of a line, `-->` open one-line comments in web-compatible
        // ECMAScript. Elsewhere `-->` must stay code: `while (n --> 0)` is a decrement and a
        // comparison.
        if (rest.starts_with("//") || rest.starts_with("<!--") || (_lineStart && rest.starts_with("-->"))) {
            skipToLineEnd();
            return true;
        }
        if (rest.starts_with("/*")) {
            _pos += 2;
            // A line end inside a block comment counts as a line break between the tokens around
            // it, as ECMAScript has it. A comment that is never closed runs to the end of the
            // source, where the clamp after the loop keeps the position in range.
            while (_pos < _src.size() && !_src.substr(_pos).starts_with("*/")) {
                if (takeLineTerminator()) {
                    _newline = true;
                } else {
                    ++_pos;
                }
            }
            _pos = std::min(_pos + 2, _src.size());
            _tokenLine = _line;
            return true;
        }
        return false;
    }

    // An unterminated literal ends at the line end; the engine reports it.
    void scanString(char quote) {
        ++_pos;
        while (_pos < _src.size() && _src[_pos] != quote) {
            if (lineTerminatorAt(_src, _pos)) return;
            if (_src[_pos] == '\\' && _pos + 1 < _src.size()) {
                ++_pos;
                if (takeLineTerminator()) continue;
            }
            ++_pos;
        }
        if (_pos < _src.size()) ++_pos;
    }

    // From just after "`" or after the "}" that closes a substitution, to the closing "`" or the
    // next "${".
    void scanTemplate(size_t begin) {
        // Emits one token per stretch of template: a${b}c within backquotes gives a token up to
        // and including "${", the tokens of b, and a token from "}" to the closing backquote. The
        // depth pushed at "${" lets run() recognise the "}" that leads back here.
        while (_pos < _src.size()) {
            char c = _src[_pos];
            if (c == '`') {
                ++_pos;
                break;
            }
            if (c == '$' && _pos + 1 < _src.size() && _src[_pos + 1] == '{') {
                _pos += 2;
                _templateBraces.push_back(_braceDepth);
                break;
            }
            if (c == '\\' && _pos + 1 < _src.size()) ++_pos;
            if (!takeLineTerminator()) ++_pos;
        }
        emit(TokenKind::Template, begin);
    }

    void scanNumber() {
        bool hex = _src.substr(_pos, 2) == "0x" || _src.substr(_pos, 2) == "0X";
        while (_pos < _src.size()) {
            char c = _src[_pos];
            // A sign belongs to the number just after an exponent letter, so 1e+5 is one token,
            // but in hexadecimal e is a digit and 0xE+1 is three. Reading the byte before is in
            // range, because a number starts with a digit or a point and no sign is met at its
            // first byte.
            bool exponentSign = (c == '+' || c == '-') && !hex && (_src[_pos - 1] == 'e' || _src[_pos - 1] == 'E');
            if (!(exponentSign || isDigit(c) || c == '.' || c == '_' || (c >= 'a' && c <= 'z') ||
                  (c >= 'A' && c <= 'Z'))) {
                break;
            }
            ++_pos;
        }
    }

    // Judged from the previous token alone. The answer matters beyond the one token: a pattern
    // like /["(]/ holds quotes and brackets that, read as code, would open a text or upset the
    // bracket matching.
    bool regexAllowed() const {
        if (_tokens.empty()) return true;
        const Token& prev = _tokens.back();
        switch (prev.kind) {
            case TokenKind::Identifier: return keywordStartsExpression(prev.text);
            case TokenKind::Punct:
                return !(prev.text == ")" || prev.text == "]" || prev.text == "++" || prev.text == "--");
            default: return false;
        }
    }

    void scanRegex() {
        ++_pos;
        bool inClass = false;
        while (_pos < _src.size() && !lineTerminatorAt(_src, _pos)) {
            char c = _src[_pos];
            if (c == '\\') {
                // This may step past the end when the source stops at a backslash; the clamp at
                // the end of the function brings the position back.
                _pos += 2;
                continue;
            }
            ++_pos;
            if (c == '[')
                inClass = true;
            else if (c == ']')
                inClass = false;
            else if (c == '/' && !inClass)
                break;
        }
        while (_pos < _src.size() && isIdentifierByte(static_cast<unsigned char>(_src[_pos]))) ++_pos;
        _pos = std::min(_pos, _src.size());
    }

    void scanPunct() {
        std::string_view rest = _src.substr(_pos);
        bool afterOperator = _pos > 0 && std::string_view("=!<>").find(_src[_pos - 1]) != std::string_view::npos;
        if ((rest.starts_with("=>") && !afterOperator) || rest.starts_with("++") || rest.starts_with("--")) {
            _pos += 2;
            return;
        }
        char c = _src[_pos++];
        if (c == '{') ++_braceDepth;
        if (c == '}') --_braceDepth;
    }

    std::string_view _src;
    size_t _pos = 0;
    int _line = 1;
    int _tokenLine = 1;
    bool _newline = false;
    bool _lineStart = true;
    int _braceDepth = 0;
    std::vector<int> _templateBraces;  // brace depth at each open "${"
    std::vector<Token> _tokens;
};

// ---- Literals ----------------------------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a text literal token (quotes included); none when it is not complete.
std::optional<std::string> decodeString(std::string_view token) {
    if (token.size() < 2 || token.back() != token.front()) return std::nullopt;
    std::string_view body = token.substr(1, token.size() - 2);
    std::u16string units;
    std::string out;
    auto flushUnits = [&] {
        out += Utf16::fromUtf16(units);
        units.clear();
    };
    for (size_t i = 0; i < body.size();) {
        if (body[i] != '\\') {
            flushUnits();
            size_t from = i;
            Utf16::nextCodePoint(body, i);
            out.append(body.substr(from, i - from));
            continue;
        }
        if (++i >= body.size()) return std::nullopt;
        const char c = body[i];
        // The code unit of the `count` hexadecimal digits after the escape letter.
        auto hex = [&](size_t count) -> std::optional<char16_t> {
            // `i` is at the escape letter, so the digits are at i + 1 to i + count. In the body
            // \x41, four bytes long, i is 1 and the last digit is at 3, the last place there is;
            // then i moves on by 3 to 4.
            if (i + count >= body.size()) return std::nullopt;
            int v = 0;
            for (size_t k = 1; k <= count; ++k) {
                const int d = hexDigit(body[i + k]);
                if (d < 0) return std::nullopt;
                v = v * 16 + d;
            }
            i += count + 1;
            return static_cast<char16_t>(v);
        };
        if (c == 'u' || c == 'x') {
            const std::optional<char16_t> unit = hex(c == 'u' ? 4 : 2);
            if (!unit) return std::nullopt;
            units.push_back(*unit);
            continue;
        }
        // Pending units are not flushed here, so a surrogate pair split by a line continuation
        // still joins.
        if (size_t n = lineTerminatorAt(body, i)) {
            i += n;  // a line continuation
            continue;
        }
        flushUnits();
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case '0': out += '\0'; break;
            default: out += c; break;
        }
        ++i;
    }
    flushUnits();
    return out;
}

// Gives none unless the conversion uses up the whole token, which rules out 12px and 0b11, where
// strtod stops after the 0. A digit separator is refused before that. 0x10 is read from its third
// character in base 16 and gives 16.
std::optional<double> decodeNumber(std::string_view token) {
    const std::string text(token);
    if (text.find('_') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const double value =
        hex ? static_cast<double>(std::strtoull(text.c_str() + 2, &end, 16)) : std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// The 1-based column, in characters, of the byte at `offset`.
int columnAt(std::string_view src, size_t offset) {
    size_t lineStart = offset;
    while (lineStart > 0 && src[lineStart - 1] != '\n' && src[lineStart - 1] != '\r') --lineStart;
    int column = 1;
    for (size_t i = lineStart; i < offset; ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are passed over: in "é=1" the "=" is
        // at byte 2 and in column 2.
        if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
}

// ---- Analysis ----------------------------------------------------------------------------------

enum class ParenRole { Other, Control, Switch, FunctionParams };
// How a control paren counts a step: its whole condition (`while`, `if`), or the condition
// between the two semicolons of a `for`.
enum class StepCount { None, Condition, ForCondition };
enum class FrameKind { Paren, Bracket, Block, Object, FunctionBody, SwitchBody };

// One open bracket on the analyzer's stack, with what its closing needs to know. Which fields
// carry meaning depends on the kind and role; the ids and indices stay at -1 where they do not
// apply.
struct Frame {
    explicit Frame(FrameKind k) : kind(k) {}
    FrameKind kind;
    ParenRole role = ParenRole::Other;
    StepCount steps = StepCount::None;  // Paren with role Control
    std::vector<size_t> semicolons;     // Paren of a for: token indices of its own ";"
    int switchId = -1;                  // Paren with role Switch, SwitchBody
    int declaration = -1;               // FunctionParams, FunctionBody: index into the declarations
    size_t bodyStart = 0;               // FunctionBody: offset just after its "{"
    std::vector<int> temps;             // FunctionBody: the switch temporaries to declare in it
};

// Offsets are into the original text. `end` stays 0 until the closing brace of the body is met,
// which is how prepare() recognises a declaration that it must leave where it is.
struct Declaration {
    std::string name;
    size_t begin;
    size_t end = 0;
    int line;
};

// Edits insert and do not remove, and no inserted text has a line end, so the statements keep
// their line numbers.
struct Edit {
    size_t pos;  // the text is inserted before the original character at pos
    std::string text;
};

std::string tempName(int id) { return std::string(ScriptPrepass::RESERVED_PREFIX) + "sw" + std::to_string(id); }

std::string stepCall() { return std::string(ScriptPrepass::STEP_NAME) + "()"; }

// For ids 0 and 1 it gives `var Psw0,Psw1;`, P being the reserved prefix. No ids give no text,
// since `var ;` would not parse.
std::string declareTemps(const std::vector<int>& temps) {
    if (temps.empty()) return {};
    std::string s = "var ";
    for (size_t i = 0; i < temps.size(); ++i) {
        if (i) s += ',';
        s += tempName(temps[i]);
    }
    return s + ';';
}

// Walks the tokens once with a stack of open brackets, noting the calls, names and labels it meets
// and the insertions that make up the rewritten source. It has no grammar: what a token means is
// judged from its neighbours, the innermost frame and the bracket opened or closed last. Results
// gather in the public members, which prepare() takes over after run().
class Analyzer {
public:
    Analyzer(std::string_view src, std::vector<Token> tokens) : _src(src), _tokens(std::move(tokens)) {
        matchBrackets();
    }

    void run() {
        for (_i = 0; _i < _tokens.size(); ++_i) {
            const Token& t = _tokens[_i];
            if (t.kind == TokenKind::Identifier) {
                identifier(t);
            } else if (t.kind == TokenKind::Punct) {
                punct(t);
            }
        }
    }

    // Not in order of position: the insertions for a `for` condition and for a function's
    // temporaries are added when the bracket closes, behind those made inside it. applyEdits()
    // sorts them.
    std::vector<Edit> edits;
    std::vector<Declaration> declarations;
    std::vector<int> motionTemps;
    std::unordered_map<int, std::vector<std::string>> callees;
    std::vector<ScriptPrepass::CallSite> calls;
    std::vector<ScriptPrepass::CaseLabel> caseLabels;
    std::vector<std::string> defaultSubjects;
    std::vector<ScriptPrepass::NameUse> names;
    std::vector<ScriptPrepass::Comparison> comparisons;
    std::vector<std::string> variables;

private:
    const Token* prev() const { return _i > 0 ? &_tokens[_i - 1] : nullptr; }
    const Token* next(size_t k = 1) const { return _i + k < _tokens.size() ? &_tokens[_i + k] : nullptr; }
    Frame* innermost() { return _frames.empty() ? nullptr : &_frames.back(); }

    bool insideFunction() const {
        return std::any_of(_frames.begin(), _frames.end(),
                           [](const Frame& f) { return f.kind == FrameKind::FunctionBody; });
    }

    [[noreturn]] void reject(const Token& t, const std::string& message) const {
        throw ScriptError(ScriptError::Kind::Syntax, "SyntaxError: " + message, {}, -1, t.line);
    }

    // Whether the current token begins a statement, judged from the token before it (a line
    // break after a complete expression ends the statement there).
    bool atStatementStart() const {
        const Token* p = prev();
        if (!p) return true;
        const Token& t = _tokens[_i];
        if (p->kind == TokenKind::Punct) {
            if (p->text == ";" || p->text == "}") return true;
            if (p->text == "{") return _lastOpenedBrace != FrameKind::Object;
            // The ")" of `if (x)` or `while (x)` is followed by a statement on the same line;
            // after a call or a grouping one begins only on a new line.
            if (p->text == ")") return _lastClosedRole == ParenRole::Control || t.newlineBefore;
            // A case or default colon is followed by statements; the colon of a conditional or a
            // property is not. caseLabel() and identifier() must therefore record it before the
            // tokens behind it are visited.
            if (p->text == ":") return _caseColons.count(_i - 1) != 0;
            if (p->text == "]" || p->text == "++" || p->text == "--") return t.newlineBefore;
            return false;
        }
        if (p->kind == TokenKind::Identifier) {
            if (p->text == "else" || p->text == "do") return true;
            // No statement begins after `return` or `typeof`, which makes the "{" in `return {` an
            // object. The four words excepted are complete values, so a line break after them can
            // end a statement.
            if (isKeyword(p->text) && p->text != "this" && p->text != "null" && p->text != "true" &&
                p->text != "false") {
                return false;
            }
        }
        return t.newlineBefore;
    }

    void identifier(const Token& t) {
        const Token* p = prev();
        bool member = p && p->is(".");
        if (member) return;
        std::string_view name = t.text;
        if (name.starts_with(ScriptPrepass::RESERVED_PREFIX)) {
            reject(t, "names beginning with " + std::string(ScriptPrepass::RESERVED_PREFIX) + " are reserved");
        }
        const Token* n = next();
        // In an object literal a key stands before ":" or straight after "{" or ",". Keys are not
        // variables, and as keys even `class` and `try` are allowed.
        bool propertyName = (n && n->is(":") && innermost() && innermost()->kind == FrameKind::Object) ||
                            (innermost() && innermost()->kind == FrameKind::Object && p && (p->is("{") || p->is(",")));
        if (name == "try" || name == "catch" || name == "finally" || name == "class") {
            if (!propertyName) reject(t, "'" + std::string(name) + "' is not allowed");
            return;
        }
        if (propertyName) return;
        if (name == "var" && n && n->kind == TokenKind::Identifier) {
            variables.push_back(std::string(n->text));
        } else if (!isKeyword(name) && innermost() && innermost()->kind == FrameKind::Paren &&
                   innermost()->role == ParenRole::FunctionParams) {
            variables.push_back(std::string(name));
        }
        if (name == "function") {
            functionKeyword(t);
        } else if (name == "case") {
            caseLabel(t);
        } else if (name == "default") {
            if (n && n->is(":") && innermost() && innermost()->kind == FrameKind::SwitchBody) {
                _caseColons.insert(_i + 1);
                if (auto subject = _switchSubjects.find(innermost()->switchId); subject != _switchSubjects.end())
                    defaultSubjects.push_back(subject->second);
            }
        } else if (n && n->is("(") && !isKeyword(name) && !(p && p->is("function"))) {
            // A name being called goes to the call lists and not through nameUse(), so `f(1)` adds
            // no entry for f to `names`.
            callees[t.line].push_back(std::string(name));
            callSite(t);
        } else if (!isKeyword(name) || name == "arguments") {
            nameUse(t);
        }
    }

    bool isPunct(size_t k, std::string_view s) const {
        return k < _tokens.size() && _tokens[k].kind == TokenKind::Punct && _tokens[k].text == s;
    }
    bool isLiteralToken(size_t k) const {
        return k < _tokens.size() && (_tokens[k].kind == TokenKind::String || _tokens[k].kind == TokenKind::Number ||
                                      _tokens[k].is("true") || _tokens[k].is("false") || _tokens[k].is("null"));
    }
    // The number of tokens of an equality operator (== === != !==) that begins at token k; 0 for none.
    size_t equalityAt(size_t k) const {
        // An "=" that belongs to an earlier operator does not count: in `a === b` the answer at
        // the second "=" is 0, because of the "=" before it. This lets nameUse() probe backwards
        // at two distances without taking the tail of `===` for `==`.
        if (!(isPunct(k, "=") || isPunct(k, "!")) || !isPunct(k + 1, "=")) return 0;
        if (isPunct(k, "=") && k > 0 && _tokens[k - 1].kind == TokenKind::Punct &&
            std::string_view("+-*/%&|^<>!=").find(_tokens[k - 1].text) != std::string_view::npos)
            return 0;
        return isPunct(k + 2, "=") ? 3 : 2;
    }

    // Records a bare name that is read, assigned or declared, and a comparison of it with a literal.
    void nameUse(const Token& t) {
        Frame* f = innermost();
        if (f && f->kind == FrameKind::Paren && f->role == ParenRole::FunctionParams) return;
        const Token* p = prev();
        const Token* n = next();
        if (n && n->is(":") && !(f && f->kind == FrameKind::SwitchBody) && atStatementStart()) return;  // a label
        using Kind = ScriptPrepass::NameUse::Kind;
        Kind kind = Kind::Read;
        const bool compound = n && n->kind == TokenKind::Punct && n->text.size() == 1 &&
                              std::string_view("+-*/%&|^").find(n->text) != std::string_view::npos &&
                              isPunct(_i + 2, "=") && !isPunct(_i + 3, "=");
        if (p && p->is("var")) {
            kind = Kind::Declared;
        } else if ((n && n->is("=") && !isPunct(_i + 2, "=")) || compound || (n && (n->is("++") || n->is("--"))) ||
                   (p && (p->is("++") || p->is("--")))) {
            kind = Kind::Assigned;
        }
        names.push_back({std::string(t.text), t.line, columnOf(t.begin), kind, insideFunction()});
        if (kind != Kind::Read) return;
        auto compared = [&](size_t literal) {
            if (std::optional<Value> value = literalOf(literal, literal + 1))
                comparisons.push_back({std::string(t.text), t.line, names.back().column, std::move(*value)});
        };
        if (const size_t op = equalityAt(_i + 1); op && isLiteralToken(_i + 1 + op)) {
            compared(_i + 1 + op);
        } else if (!(n && (n->is(".") || n->is("[") || n->is("(")))) {
            // The mirrored form: for `3 == x` the operator starts two tokens back and the literal
            // lies one further. `op < _i` keeps that index from going below 0. Names followed by a
            // point or bracket are excluded above, as `3 == x.y` does not compare x itself.
            for (size_t op = 2; op <= 3 && op < _i; ++op) {
                if (equalityAt(_i - op) == op && isLiteralToken(_i - op - 1)) {
                    compared(_i - op - 1);
                    break;
                }
            }
        }
    }

    // Where the contents of the text literal that the tokens [begin, end) are lie; none when
    // they are not one closed text literal on one line.
    std::optional<ScriptPrepass::TextPlace> textPlaceOf(size_t begin, size_t end) const {
        if (end != begin + 1) return std::nullopt;
        const Token& t = _tokens[begin];
        if (t.kind != TokenKind::String || t.text.size() < 2 || t.text.back() != t.text.front() ||
            t.text.find_first_of("\r\n") != std::string_view::npos)
            return std::nullopt;
        // Counted from the line's start: the arguments lie ahead of the offsets columnOf() has met.
        const int column = columnAt(_src, t.begin + 1);
        // For "héllo" with its opening quote in column 5, the contents begin in column 6 and the
        // closing quote is in column 11, so the length is 5 characters although é takes two bytes.
        return ScriptPrepass::TextPlace{t.line, column, columnAt(_src, t.end - 1) - column};
    }

    // The literal value of the tokens [begin, end), or none when they are not one literal.
    std::optional<Value> literalOf(size_t begin, size_t end) const {
        // An empty range, as between the commas of `[1,,2]`, is not a literal, and the array
        // around it is then none either.
        if (begin >= end) return std::nullopt;
        const Token& first = _tokens[begin];
        if (end - begin == 1) {
            if (first.kind == TokenKind::String) {
                if (std::optional<std::string> text = decodeString(first.text)) return Value(std::move(*text));
                return std::nullopt;
            }
            if (first.kind == TokenKind::Number) {
                if (std::optional<double> n = decodeNumber(first.text)) return Value(*n);
                return std::nullopt;
            }
            if (first.is("true")) return Value(true);
            if (first.is("false")) return Value(false);
            if (first.is("null")) return Value::null();
            return std::nullopt;
        }
        if (end - begin == 2 && first.is("-") && _tokens[begin + 1].kind == TokenKind::Number) {
            if (std::optional<double> n = decodeNumber(_tokens[begin + 1].text)) return Value(-*n);
            return std::nullopt;
        }
        if (first.is("[") && _tokens[end - 1].is("]")) {
            // Elements go through literalOf() again, so arrays may nest. One element that is no
            // literal, such as a name, spoils the whole array, while `[]` gives an empty one.
            ArrayPtr items = Array::make();
            bool literal = true;
            splitArguments(begin + 1, end - 1, [&](size_t b, size_t e) {
                std::optional<Value> item = literalOf(b, e);
                if (item)
                    items->push(std::move(*item));
                else
                    literal = false;
            });
            if (!literal) return std::nullopt;
            return Value(items);
        }
        return std::nullopt;
    }

    // Calls `each` with the token range of every comma-separated part of [begin, end) at the top
    // level; nothing for an empty range. Returns false when the brackets do not balance.
    template <class Each>
    bool splitArguments(size_t begin, size_t end, Each&& each) const {
        if (begin >= end) return true;
        int depth = 0;
        size_t from = begin;
        for (size_t k = begin; k < end; ++k) {
            const Token& u = _tokens[k];
            if (u.kind != TokenKind::Punct) continue;
            if (u.text == "(" || u.text == "[" || u.text == "{") {
                ++depth;
            } else if (u.text == ")" || u.text == "]" || u.text == "}") {
                if (--depth < 0) return false;
            } else if (depth == 0 && u.text == ",") {
                // Commas count at depth 0 alone: in `f(a, g(b, c))` the parts are `a` and `g(b,
                // c)`. The last part has no comma behind it and is passed on after the loop.
                each(from, k);
                from = k + 1;
            }
        }
        if (depth != 0) return false;
        each(from, end);
        return true;
    }

    // Records the call whose name is the current token and whose "(" follows it.
    void callSite(const Token& t) {
        const size_t open = _i + 1;
        const size_t close = _closing[open];
        if (close == NO_MATCH || !_tokens[close].is(")")) return;  // unbalanced: the engine reports it
        const Token* p = prev();
        // Holds for a call that begins a statement outside all brackets. After `if (a)` the
        // previous token is ")" and after `else` it is a word, so neither counts; a call set off
        // by a line break alone is not marked either.
        const bool unconditional = _frames.empty() && (!p || p->is(";") || p->is("}"));
        ScriptPrepass::CallSite site{std::string(t.text), t.line, columnOf(t.begin), {}, unconditional,
                                     insideFunction(),    {}};
        // The two lists grow together, one entry for each argument, so the same index in both
        // means the same argument; an entry without a value is an argument that is not such a
        // literal.
        splitArguments(open + 1, close, [&](size_t b, size_t e) {
            site.arguments.push_back(literalOf(b, e));
            site.textPlaces.push_back(textPlaceOf(b, e));
        });
        calls.push_back(std::move(site));
    }

    void functionKeyword(const Token& t) {
        const Token* n = next();
        bool named = n && n->kind == TokenKind::Identifier;
        const Token* paren = next(named ? 2 : 1);
        if (!paren || !paren->is("(")) return;
        _pendingDeclaration = -1;
        // Declarations outside functions, those in blocks included, are noted for hoisting; one
        // inside a function stays in that function's text. Noted ones therefore cannot nest, and
        // their ranges do not overlap, which applyEdits() and the cutting in prepare() rely on.
        if (named && atStatementStart() && !insideFunction()) {
            declarations.push_back({std::string(n->text), t.begin, 0, t.line});
            _pendingDeclaration = static_cast<int>(declarations.size()) - 1;
        }
        // Tells openParen() that the next "(" opens a parameter list. The test above has made sure
        // that this "(" comes next, so the flag cannot stick to a later one.
        _pendingFunction = true;
        if (named) ++_i;  // the name is not a callee
    }

    void caseLabel(const Token& t) {
        Frame* f = innermost();
        if (!f || f->kind != FrameKind::SwitchBody) return;
        int depth = 0;
        int pendingQuestions = 0;
        // The colon wanted is the first at depth 0 that no "?" has claimed. In `case a ? b : c:`
        // the "?" raises the count to 1, the first colon takes it back to 0, and the second ends
        // the label.
        for (size_t k = _i + 1; k < _tokens.size(); ++k) {
            const Token& u = _tokens[k];
            if (u.kind != TokenKind::Punct) continue;
            if (u.text == "(" || u.text == "[" || u.text == "{") {
                ++depth;
            } else if (u.text == ")" || u.text == "]" || u.text == "}") {
                if (--depth < 0) return;
            } else if (depth == 0 && u.text == "?") {
                ++pendingQuestions;
            } else if (depth == 0 && u.text == ":") {
                if (pendingQuestions > 0) {
                    --pendingQuestions;
                    continue;
                }
                // `case 1:` becomes `case E(T, 1):`, with E for the loose-equality function and T
                // for the temporary of the switch. The switch itself is made to run on `true`, so
                // a case is taken when that call gives true.
                std::string open = " ";
                open += ScriptPrepass::LOOSE_EQUALS_NAME;
                open += '(';
                open += tempName(f->switchId);
                open += ',';
                edits.push_back({t.end, std::move(open)});
                edits.push_back({u.begin, ")"});
                _caseColons.insert(k);
                if (auto subject = _switchSubjects.find(f->switchId); subject != _switchSubjects.end()) {
                    caseLabels.push_back({subject->second, t.line, columnOf(t.begin), literalOf(_i + 1, k)});
                }
                return;
            }
        }
    }

    void punct(const Token& t) {
        std::string_view s = t.text;
        if (s == "(") {
            openParen();
        } else if (s == ")") {
            closeParen(t);
        } else if (s == "[") {
            _frames.push_back(Frame(FrameKind::Bracket));
        } else if (s == "]") {
            if (innermost() && innermost()->kind == FrameKind::Bracket) _frames.pop_back();
        } else if (s == ";") {
            if (innermost() && innermost()->steps == StepCount::ForCondition) innermost()->semicolons.push_back(_i);
        } else if (s == "{") {
            openBrace(t);
        } else if (s == "}") {
            closeBrace(t);
        }
    }

    void openParen() {
        Frame f(FrameKind::Paren);
        const Token* p = prev();
        if (_pendingFunction) {
            f.role = ParenRole::FunctionParams;
            f.declaration = _pendingDeclaration;
            _pendingFunction = false;
            _pendingDeclaration = -1;
        } else if (p && p->kind == TokenKind::Identifier && !(_i >= 2 && _tokens[_i - 2].is("."))) {
            if (p->text == "switch") {
                f.role = ParenRole::Switch;
                f.switchId = _nextSwitch++;
                // The temporary belongs to the nearest function around the switch, so that
                // recursive calls each have their own; outside functions it is declared for the
                // whole motion. `owner` points into `_frames` and must be used before the
                // push_back below, which may move the frames.
                Frame* owner = nullptr;
                for (auto it = _frames.rbegin(); it != _frames.rend(); ++it) {
                    if (it->kind == FrameKind::FunctionBody) {
                        owner = &*it;
                        break;
                    }
                }
                (owner ? owner->temps : motionTemps).push_back(f.switchId);
                const Token* subject = next();
                const Token* after = next(2);
                if (subject && subject->kind == TokenKind::Identifier && !isKeyword(subject->text) && after &&
                    after->is(")")) {
                    _switchSubjects[f.switchId] = std::string(subject->text);
                }
                // `switch (x)` becomes `switch (S(),T=(x),true)`, with S for the step function and
                // T for the temporary; closeParen() adds the end. The subject is evaluated once,
                // and its own parentheses keep a comma expression whole. Both edits share a
                // position, so their order here is their order in the result.
                edits.push_back({_tokens[_i].end, stepCall() + ","});
                edits.push_back({_tokens[_i].end, tempName(f.switchId) + "=("});
            } else if (p->text == "if" || p->text == "while" || p->text == "for" || p->text == "with") {
                f.role = ParenRole::Control;
                if (p->text == "if" || p->text == "while") {
                    f.steps = StepCount::Condition;
                    // `if (a || b)` becomes `if (S()&&(a || b))`. The added parentheses are needed
                    // because && binds more tightly than ||, and S() must give a true value for
                    // the condition to be reached at all.
                    edits.push_back({_tokens[_i].end, stepCall() + "&&("});
                } else if (p->text == "for") {
                    f.steps = StepCount::ForCondition;
                }
            } else if (!isKeyword(p->text) && innermost() && innermost()->kind == FrameKind::Object) {
                f.role = ParenRole::FunctionParams;  // a method in an object literal
            }
        }
        _frames.push_back(f);
    }

    void closeParen(const Token& t) {
        if (!innermost() || innermost()->kind != FrameKind::Paren) return;
        Frame f = _frames.back();
        _frames.pop_back();
        // Kept for the next token: the role of the bracket just closed tells openBrace() what a
        // "{" begins and atStatementStart() whether a statement follows.
        _lastClosedRole = f.role;
        _lastClosedSwitch = f.switchId;
        _lastClosedDeclaration = f.declaration;
        if (f.role == ParenRole::Switch) edits.push_back({t.begin, "),true"});
        if (f.steps == StepCount::Condition) edits.push_back({t.begin, ")"});
        // for (a; b; c) counts at each test of b; for-in and for-of run over what exists.
        if (f.steps == StepCount::ForCondition && f.semicolons.size() == 2) {
            const Token& first = _tokens[f.semicolons[0]];
            const Token& second = _tokens[f.semicolons[1]];
            // `for (;;)` has an empty condition, which means true, so the call stands there alone
            // and must give true for the loop to go on. `for (i = 0; i < 3; i++)` becomes `for (i
            // = 0;S()&&( i < 3); i++)`. Neighbouring token indices show an empty condition even
            // with spaces in it.
            if (f.semicolons[1] == f.semicolons[0] + 1) {
                edits.push_back({first.end, stepCall()});
            } else {
                edits.push_back({first.end, stepCall() + "&&("});
                edits.push_back({second.begin, ")"});
            }
        }
    }

    void openBrace(const Token& t) {
        Frame f(FrameKind::Block);
        const Token* p = prev();
        // These tests come before atStatementStart(), which can say no after a parameter list or a
        // switch subject and would then make the brace an object. What no test claims stays a
        // Block.
        if (p && p->is(")") && _lastClosedRole == ParenRole::FunctionParams) {
            f.kind = FrameKind::FunctionBody;
            f.declaration = _lastClosedDeclaration;
            f.bodyStart = t.end;
        } else if (p && p->is(")") && _lastClosedRole == ParenRole::Switch) {
            f.kind = FrameKind::SwitchBody;
            f.switchId = _lastClosedSwitch;
        } else if (p && p->is("=>")) {
            f.kind = FrameKind::FunctionBody;
            f.bodyStart = t.end;
        } else if (!atStatementStart()) {
            f.kind = FrameKind::Object;
        }
        if (f.kind == FrameKind::FunctionBody) edits.push_back({t.end, stepCall() + ";"});
        _lastClosedRole = ParenRole::Other;
        _lastOpenedBrace = f.kind;
        _frames.push_back(std::move(f));
    }

    void closeBrace(const Token& t) {
        // Pop up to the matching brace; unbalanced text is left for the engine to report.
        while (innermost() && (innermost()->kind == FrameKind::Paren || innermost()->kind == FrameKind::Bracket)) {
            _frames.pop_back();
        }
        if (!innermost()) return;
        Frame f = std::move(_frames.back());
        _frames.pop_back();
        if (f.kind == FrameKind::FunctionBody) {
            // Lands at the same offset as the step call from openBrace() and, being added later,
            // behind it: the body begins `{S();var T;`. A `var` holds for the whole function, so
            // coming second does no harm.
            if (!f.temps.empty()) edits.push_back({f.bodyStart, declareTemps(f.temps)});
            if (f.declaration >= 0) declarations[f.declaration].end = t.end;
        }
        _lastClosedRole = ParenRole::Other;
    }

    static constexpr size_t NO_MATCH = static_cast<size_t>(-1);

    // The closing bracket of every opening one, in one pass, so that finding a call's arguments
    // stays linear however many calls a long motion makes.
    void matchBrackets() {
        _closing.assign(_tokens.size(), NO_MATCH);
        std::vector<size_t> open;
        for (size_t k = 0; k < _tokens.size(); ++k) {
            const Token& u = _tokens[k];
            if (u.kind != TokenKind::Punct) continue;
            if (u.text == "(" || u.text == "[" || u.text == "{") {
                open.push_back(k);
            } else if ((u.text == ")" || u.text == "]" || u.text == "}") && !open.empty()) {
                // The kinds are not compared, so in broken text a "(" can be paired with a "]";
                // callSite() checks for the ")" itself. Brackets left open keep NO_MATCH.
                _closing[open.back()] = k;
                open.pop_back();
            }
        }
    }

    // Columns of offsets met in ascending order, counted on from the previous one.
    int columnOf(size_t offset) {
        // An offset smaller than the last one starts the count over from the beginning of the
        // text: the result stays right, but each such call costs a new scan.
        if (offset < _columnOffset) {
            _columnOffset = 0;
            _column = 1;
        }
        for (; _columnOffset < offset; ++_columnOffset) {
            const char c = _src[_columnOffset];
            if (c == '\n' || c == '\r') {
                _column = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++_column;
            }
        }
        return _column;
    }

    std::string_view _src;
    std::vector<Token> _tokens;
    std::vector<size_t> _closing;
    size_t _columnOffset = 0;
    int _column = 1;
    size_t _i = 0;
    std::vector<Frame> _frames;
    std::unordered_map<int, std::string> _switchSubjects;  // switch id → its one bare name
    std::unordered_set<size_t> _caseColons;                // token indices of the ":" ending a case or default label
    ParenRole _lastClosedRole = ParenRole::Other;
    int _lastClosedSwitch = -1;
    int _lastClosedDeclaration = -1;
    FrameKind _lastOpenedBrace = FrameKind::Block;
    bool _pendingFunction = false;
    int _pendingDeclaration = -1;
    int _nextSwitch = 0;
};

// ---- Assembling --------------------------------------------------------------------------------

// The text with the edits applied; `marks` (offsets into the text, ascending) are mapped to
// offsets into the result.
std::string applyEdits(std::string_view text, std::vector<Edit> edits, std::vector<size_t>& marks) {
    // Stable, because several edits may share a position and must keep the order in which they
    // were made, such as the step call and the assignment behind the "(" of a switch.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    std::string out;
    out.reserve(text.size() + edits.size() * 16);
    size_t at = 0;
    size_t mark = 0;
    auto copyTo = [&](size_t pos) {
        // Marks are moved before the edit at their position is written, so inserted text lies
        // behind a mark at the same offset. With the text "ab", "X" inserted at 1 and marks 0, 1
        // and 2, the result is "aXb" and the marks are 0, 1 and 3.
        for (; mark < marks.size() && marks[mark] <= pos; ++mark) marks[mark] = out.size() + (marks[mark] - at);
        out.append(text.substr(at, pos - at));
        at = pos;
    };
    for (const Edit& e : edits) {
        copyTo(e.pos);
        out += e.text;
    }
    copyTo(text.size());
    return out;
}

// The declaration's place in the statements becomes an empty statement, keeping its lines.
void blankOut(std::string& s, size_t begin, size_t end) {
    // The length stays the same as well, so the marks of later declarations still fit after this
    // one is blanked.
    s[begin] = ';';
    for (size_t i = begin + 1; i < end;) {
        if (size_t n = lineTerminatorAt(s, i)) {
            i += n;
        } else {
            s[i++] = ' ';
        }
    }
}

}  // namespace

// Turns a motion's text into source for the engine: a main function that runs the statements
// inside `with` and, when there are declarations, a second one that returns them as an array in
// the order of `hoistedNames`. Both take the scope, the loose-equality function and the step
// function as parameters. Throws ScriptError for what the analysis refuses; other syntax errors
// stay in the source for the engine.
ScriptPrepass::Result ScriptPrepass::prepare(std::string_view text) {
    Analyzer analyzer(text, Lexer(text).run());
    analyzer.run();

    std::vector<Declaration> declarations;
    for (const Declaration& d : analyzer.declarations) {
        if (d.end > d.begin) declarations.push_back(d);
    }
    std::vector<size_t> marks;
    // Two marks for each declaration, so number k begins at mark 2k and ends at mark 2k + 1. They
    // ascend, as applyEdits() requires, because declarations are found in text order and do not
    // overlap.
    for (const Declaration& d : declarations) {
        marks.push_back(d.begin);
        marks.push_back(d.end);
    }
    std::string body = applyEdits(text, std::move(analyzer.edits), marks);

    Result result;
    result.lineCount = countLines(text) + 1;
    result.calleesByLine = std::move(analyzer.callees);
    result.calls = std::move(analyzer.calls);
    result.caseLabels = std::move(analyzer.caseLabels);
    result.defaultSubjects = std::move(analyzer.defaultSubjects);
    result.names = std::move(analyzer.names);
    result.comparisons = std::move(analyzer.comparisons);
    result.variableNames = std::move(analyzer.variables);
    const std::string params =
        std::string(SCOPE_NAME) + "," + std::string(LOOSE_EQUALS_NAME) + "," + std::string(STEP_NAME);
    const std::string openScope = "with(" + std::string(SCOPE_NAME) + "){";

    if (!declarations.empty()) {
        std::string hoist = "function(" + params + "){" + openScope + "return [";
        int line = 1;
        for (size_t k = 0; k < declarations.size(); ++k) {
            // This is a view into `body`, so the function must be copied into `hoist` before
            // blankOut() overwrites it below.
            std::string_view fn = std::string_view(body).substr(marks[2 * k], marks[2 * k + 1] - marks[2 * k]);
            if (k) hoist += ',';
            for (; line < declarations[k].line; ++line) hoist += '\n';
            hoist += fn;
            line += countLines(fn);
            result.hoistedNames.push_back(declarations[k].name);
        }
        hoist += "\n];}}";
        result.hoistSource = std::move(hoist);
        for (size_t k = 0; k < declarations.size(); ++k) blankOut(body, marks[2 * k], marks[2 * k + 1]);
    }
    // The temporaries are declared ahead of the `with`, in the function itself. Nothing before the
    // body adds a line end, so line numbers hold, and the one after it keeps a `//` comment on the
    // last line from swallowing the closing braces.
    result.mainSource = "function(" + params + "){" + declareTemps(analyzer.motionTemps) + openScope + body + "\n}}";
    return result;
}

namespace {

// Full-width and typographic marks that an input method gives in place of the ASCII ones, with
// the mark to write instead.
struct WideMark {
    std::string_view mark;
    std::string_view ascii;
};
constexpr WideMark WIDE_MARKS[] = {
    {"\xEF\xBC\x8C", ","},  {"\xEF\xBC\x9B", ";"},  {"\xEF\xBC\x9A", ":"}, {"\xEF\xBC\x88", "("}, {"\xEF\xBC\x89", ")"},
    {"\xE2\x80\x9C", "\""}, {"\xE2\x80\x9D", "\""}, {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"}, {"\xEF\xBC\x81", "!"},
    {"\xEF\xBC\x9D", "="},  {"\xE3\x80\x81", ","},  {"\xE3\x80\x82", ";"}, {"\xE3\x80\x90", "["}, {"\xE3\x80\x91", "]"},
    {"\xEF\xBD\x9B", "{"},  {"\xEF\xBD\x9D", "}"},  {"\xEF\xBC\x8B", "+"},
};

}  // namespace

// Searches the text for a likely cause of a syntax error and gives the first found. It works on
// the tokens alone, in three passes: constructs the language lacks, full-width marks, then
// unclosed texts and brackets. The order matters, because a full-width "(" also leaves its ")"
// without a partner, and a message about that would hide the cause.
std::optional<ScriptPrepass::SyntaxHint> ScriptPrepass::findSyntaxHint(std::string_view text) {
    const std::vector<Token> tokens = Lexer(text).run();
    auto at = [&](const Token& t, size_t begin, size_t end, std::string hint,
                  std::optional<std::string> replacement = std::nullopt) {
        const int column = columnAt(text, begin);
        return SyntaxHint{t.line, column, columnAt(text, end) - column, std::move(hint), std::move(replacement)};
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool member = i > 0 && tokens[i - 1].is(".");
        const Token* n = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        auto lacks = [&](std::string what, std::string form, std::optional<std::string> replacement = std::nullopt) {
            return at(t, t.begin, t.end,
                      "the statement language has no " + std::move(what) + ": write " + std::move(form) + " instead",
                      std::move(replacement));
        };
        if (t.kind == TokenKind::Template) {
            return lacks("template literals", "texts joined with +: \"Hello, \" + name");
        }
        if (t.is("=>")) return lacks("arrow functions", "function (x) { return x; }");
        // After a point or before a ":" such a word can be a property name, as in `a.class` or
        // `{try: 1}`, and is allowed. Templates and arrows are tested before this, as they cannot
        // be names.
        if (member || (n && n->is(":"))) continue;
        // `let` is also a valid variable name in sloppy ECMAScript, so it is taken for a
        // declaration only with a name behind it. This hint carries a replacement for the word
        // itself, `var`.
        if ((t.is("let") || t.is("const")) && n && n->kind == TokenKind::Identifier) {
            return lacks("'" + std::string(t.text) + "' declarations", "var " + std::string(n->text) + " = ...;",
                         "var");
        }
        if (t.is("class")) return lacks("classes", "function declarations and object literals");
        if (t.is("try") || t.is("catch") || t.is("finally")) {
            return lacks("exception handling ('" + std::string(t.text) + "')", "checks with if before the call");
        }
    }
    for (const Token& t : tokens) {
        // Texts and comments may hold full-width marks freely. Outside them the lexer takes the
        // bytes into Identifier tokens, so a name, a full-width "(" and another name make one
        // token, and the mark is found by its place within it.
        if (t.kind != TokenKind::Identifier) continue;
        for (size_t k = 0; k < t.text.size(); ++k) {
            for (const WideMark& wide : WIDE_MARKS) {
                if (t.text.substr(k, wide.mark.size()) != wide.mark) continue;
                const size_t begin = t.begin + k;
                return at(t, begin, begin + wide.mark.size(),
                          "the full-width " + std::string(wide.mark) +
                              " is not punctuation of the statement language: write " + std::string(wide.ascii) +
                              " instead (switch the input method to half-width)",
                          std::string(wide.ascii));
            }
        }
    }
    std::vector<const Token*> open;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::String && (t.text.size() < 2 || t.text.back() != t.text.front())) {
            return at(t, t.begin, t.begin + 1,
                      "this text is not closed on its line: end it with " + std::string(1, t.text.front()) +
                          " (a line break inside a text is written \\r)");
        }
        if (t.kind != TokenKind::Punct || t.text.size() != 1) continue;
        const char c = t.text[0];
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(&t);
        } else if (c == ')' || c == ']' || c == '}') {
            const char wanted = c == ')' ? '(' : c == ']' ? '[' : '{';
            if (open.empty()) return at(t, t.begin, t.end, "this " + std::string(1, c) + " closes nothing");
            // The opener is marked rather than the closer: in `f(a[1)` the "[" is reported as
            // closed by ")" and not by "]". The message gives the line of the closer, which may be
            // far below.
            if (open.back()->text[0] != wanted) {
                const char closer = open.back()->text[0] == '(' ? ')' : open.back()->text[0] == '[' ? ']' : '}';
                return at(*open.back(), open.back()->begin, open.back()->end,
                          "this " + std::string(open.back()->text) + " is closed by a " + std::string(1, c) +
                              " (line " + std::to_string(t.line) + "), not by a " + std::string(1, closer));
            }
            open.pop_back();
        }
    }
    // Of several brackets still open the last one opened is reported: for `f(a[1` that is the "[".
    if (!open.empty()) {
        const Token& t = *open.back();
        const char closer = t.text[0] == '(' ? ')' : t.text[0] == '[' ? ']' : '}';
        return at(t, t.begin, t.end,
                  "this " + std::string(t.text) + " is never closed: add a " + std::string(1, closer));
    }
    // None means that these checks found nothing, not that the text is valid.
    return std::nullopt;
}

}  // namespace platform
