// The pre-pass that turns a motion's statements into the functions the engine compiles.
#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A tokenizer-based pass over a motion's text (strings, comments, regular expression and template
// literals are respected). It
// - rejects `try`, `catch`, `finally` and `class`, which the statement language lacks, and names
//   with the reserved prefix, as syntax errors with their line;
// - takes the function declarations of the motion itself (not those inside functions) out of the
//   statements, to be stored in the context before the first statement runs;
// - makes `case` labels match by loose equality: `switch (e) {` becomes
//   `switch (__hb_sw3=(e),true) {` and `case x:` becomes `case __hb_loose(__hb_sw3,x):`, with the
//   temporary declared in the enclosing function, so nested switches, `break` and `default`
//   work as written;
// - counts control steps: each test of a `while`, `do` or `for (;;)` condition, each `if` and
//   `switch` reached and each entry into a function body calls the step function first
//   (`while (c)` becomes `while (__hb_step()&&(c))`, a body `{` becomes `{__hb_step();`), so a
//   block of straight-line statements costs one step however long it is.
// Every rewrite stays on its line, so line numbers of the results are those of the motion.
class ScriptPrepass {
public:
    // A stretch of one line of the motion's text: 1-based line, column and length in characters.
    struct TextPlace {
        int line = 1;
        int column = 1;
        int length = 0;
    };
    // A call of a bare name, as written: `talk("", "Hello")`. An argument that is a literal (a
    // text, a number, true, false, null, or a list of such) carries its value; any other
    // argument (a name, an expression) carries none. Lines and columns are 1-based within the
    // motion's text; columns count characters.
    struct CallSite {
        std::string name;
        int line = 1;
        int column = 1;
        std::vector<std::optional<Value>> arguments;
        // A statement of the motion's own that always runs: outside functions, branches and
        // loops, where nothing before it on the same statement decides whether it runs.
        bool unconditional = false;
        bool insideFunction = false;
        // For each argument, where the contents of the text literal it is lie (inside the
        // quotes); none for an argument that is not one text literal on one line.
        std::vector<std::optional<TextPlace>> textPlaces;
    };
    // A bare name as the motion uses it, other than a call or a declared function or parameter.
    struct NameUse {
        enum class Kind { Read, Assigned, Declared };  // Declared: `var name`
        std::string name;
        int line = 1;
        int column = 1;
        Kind kind = Kind::Read;
        bool insideFunction = false;
    };
    // A comparison of a bare name with a literal, `lastSelect == "Home"` or `"Home" !== x`.
    struct Comparison {
        std::string subject;
        int line = 1;
        int column = 1;
        Value literal;
    };
    // A `case` label of a `switch` whose subject is one bare name, `switch (lastSelect)`.
    struct CaseLabel {
        std::string subject;
        int line = 1;
        int column = 1;
        std::optional<Value> literal;  // none for a label that is not a literal
    };
    // Why a text does not compile, where the evaluator's own message may not say: syntax the
    // statement language lacks, full-width punctuation, a text or bracket never closed.
    struct SyntaxHint {
        int line = 1;
        int column = 1;
        int length = 1;    // in characters
        std::string hint;  // "the statement language has no arrow functions: write ... instead"
        // What to write in place of the stretch when that one edit mends it: "var" for `let`, the
        // ASCII mark for a full-width one; none when the hint asks for more than an edit.
        std::optional<std::string> replacement;
    };

    static constexpr std::string_view RESERVED_PREFIX = "__hb_";
    // The parameters of both compiled functions: the scope object, the loose-equality helper and
    // the step function.
    static constexpr std::string_view SCOPE_NAME = "__hb_scope";
    static constexpr std::string_view LOOSE_EQUALS_NAME = "__hb_loose";
    static constexpr std::string_view STEP_NAME = "__hb_step";

    struct Result {
        // `function(__hb_scope,__hb_loose,__hb_step){ ... with(__hb_scope){ <statements> } }`.
        std::string mainSource;
        // A function of the same parameters that returns an array of the declared functions, in
        // the order of `hoistedNames`; empty when the motion declares none.
        std::string hoistSource;
        std::vector<std::string> hoistedNames;
        int lineCount = 1;  // lines of the motion's text
        // The bare names called on each line, to name the callee in an error report.
        std::unordered_map<int, std::vector<std::string>> calleesByLine;
        std::vector<CallSite> calls;
        std::vector<CaseLabel> caseLabels;
        // The subjects of the switches on one bare name that have a `default` label.
        std::vector<std::string> defaultSubjects;
        std::vector<NameUse> names;
        std::vector<Comparison> comparisons;
        // Names the motion declares with `var` or as parameters of its functions: what they hold
        // is known only when it runs.
        std::vector<std::string> variableNames;
    };

    // Throws ScriptError (a syntax error with its line, without document and motion).
    static Result prepare(std::string_view text);

    // To explain why a text does not compile: the first use of syntax that the statement
    // language lacks (arrow functions, template literals, `let`, `const`, `class`, `try`), else
    // the first full-width punctuation mark outside texts and comments, else a text left open at
    // its line's end, else the first bracket that is never closed or closes another kind.
    static std::optional<SyntaxHint> findSyntaxHint(std::string_view text);
};

}  // namespace platform
