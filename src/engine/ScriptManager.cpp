/*
 * Runs a story one motion at a time: finds the motion list of the current document, moves the
 * position and hands the motion's text to the script engine. A run always goes through runScript,
 * which selects the document with setXmlName, gets its motions from motionsOf and stands on the
 * running stack while the evaluation lasts. That stack serves the nesting limit and the place that
 * currentPosition and reportStoryProblem name. A motion can call back into the runner, so
 * runScript keeps the motion list, context and this-object in locals.
 */
#include "engine/ScriptManager.h"

#include "app/utils/powerTrace.h"
#include "platform/core/CycleCollector.h"
#include "platform/core/LineIndex.h"
#include "platform/system/Diagnostics.h"

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace engine {

using platform::ClassInfo;
using platform::ClassRegistry;
using platform::Value;
using platform::ValueList;
using platform::XmlDocument;
using platform::XmlDocumentPtr;

namespace {

// The position is an int32_t and stops here instead of overflowing.
constexpr int32_t MAX_POSITION = std::numeric_limits<int32_t>::max();

// The text content of an element: its text and CDATA descendants in document order, so that
// markup inside a motion (a stray element, a CDATA section) does not cut its program short.
class TextContent : public pugi::xml_tree_walker {
public:
    // A sole plain text child is returned without a walk; an element without children gives an
    // empty string. The node is copied because traverse is not const, and the copy is only a
    // handle to the same element.
    static std::string of(const pugi::xml_node& element) {
        const pugi::xml_node first = element.first_child();
        if (first && !first.next_sibling() && first.type() == pugi::node_pcdata) return first.value();
        TextContent walker;
        pugi::xml_node node = element;
        node.traverse(walker);
        return std::move(walker._text);
    }

    // Returning false would end the walk and lose the text that follows.
    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) _text += node.value();
        return true;
    }

private:
    std::string _text;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Pops the running motion when its evaluation ends, however it ends.
class RunningMotion {
public:
    // Refers to the runner's own stack, so the runner must outlive this guard. In runScript the
    // protector is declared first and therefore destroyed last.
    RunningMotion(std::vector<ScriptManager::Position>& running, ScriptManager::Position where) : _running(running) {
        _running.push_back(std::move(where));
    }
    ~RunningMotion() { _running.pop_back(); }
    // A copy would pop a second time and drop the entry of an outer motion.
    RunningMotion(const RunningMotion&) = delete;
    RunningMotion& operator=(const RunningMotion&) = delete;

private:
    std::vector<ScriptManager::Position>& _running;
};

}  // namespace

// runScript and thisObj call shared_from_this, which needs an owning shared_ptr; make_shared gives
// the runner one from the start.
std::shared_ptr<ScriptManager> ScriptManager::make(std::shared_ptr<platform::ScriptEngine> engine) {
    return std::make_shared<ScriptManager>(Passkey{}, std::move(engine));
}

ScriptManager::ScriptManager(Passkey, std::shared_ptr<platform::ScriptEngine> engine) : _engine(std::move(engine)) {
    if (!_engine) throw std::invalid_argument("ScriptManager: the statement evaluator is null");
}

void ScriptManager::runScript(const Value& line, const Value& xmlName) {
    // A motion may drop the last other owner of the runner (a test resetting the singleton);
    // the runner has to outlive the evaluation it is running.
    const auto protector = shared_from_this();
    // Tested before anything changes, so a refused call leaves the document and the position as
    // they were.
    if (_running.size() >= MAX_NESTED_RUNS) {
        throw std::runtime_error("runScript: motions nested deeper than " + std::to_string(MAX_NESTED_RUNS) +
                                 " (a motion that jumps on before it ends, again and again)");
    }
    setXmlName(xmlName);
    if (_xmlName.empty() && !_scriptDic->has(_xmlName)) {
        throw std::runtime_error("runScript: no story document has been selected");
    }
    // Held for the whole run: replaceDocument may put another list in the cache meanwhile, and the
    // reference to the motion below must stay valid.
    const std::shared_ptr<const MotionList> motions = motionsOf(_xmlName);

    if (line.isNumber() && line.asNumber() >= 0) {
        const double position = line.asNumber();
        // The cast drops the fraction, so 3.7 runs motion 3. Casting a double beyond the int32_t
        // range is undefined behaviour, so 3000000000 becomes MAX_POSITION instead.
        count = position >= MAX_POSITION ? MAX_POSITION : static_cast<int32_t>(position);
    } else if (line.isNullish()) {
        if (count < MAX_POSITION) ++count;
    } else if (line.isString()) {
        const std::string& key = line.asString();
        // Uses find because operator[] would insert the unknown key with position 0.
        const auto entry = _keyDic.find(key);
        if (entry == _keyDic.end() || entry->second == 0) {
            app::powerTrace("no such key:", key);
            // The requested motion is not on the running stack yet, so the report names the place
            // of the jump itself.
            reportStoryProblem(
                std::string("runScript: ") +
                (entry == _keyDic.end() ? "no motion has the key " : "cannot jump to the first motion, key ") +
                quoted(key));
            return;
        }
        // The index keeps keys of documents selected earlier, so this position may lie outside the
        // current one; the range check below covers that.
        count = entry->second;
    }

    // A motion may have set the position below 0; nothing is there to run.
    if (count < 0 || static_cast<size_t>(count) >= motions->size()) return;
    // Copies: a nested motion may replace the context or the this-object while this one runs.
    const Value context = _context;
    const Value self = thisObj();
    if (hasEventListener(MOTION)) {
        dispatchEvent(std::make_shared<platform::Event>(MOTION));
        // A listener may have moved the position.
        if (count < 0 || static_cast<size_t>(count) >= motions->size()) return;
    }
    // Looked up after the dispatch, so a position moved by a listener decides which motion runs.
    // Later changes of count do not affect the bound reference.
    const Motion& motion = (*motions)[count];
    // Pushed after the dispatch, so a listener asking for the current position still gets the
    // enclosing motion, or none.
    RunningMotion running(_running, Position{_xmlName, motion.line});
    try {
        _engine->evaluate(motion.text, context, self, platform::ScriptSource{_xmlName, count});
    } catch (const platform::ScriptError& error) {
        // A nested motion's error arrives placed already, at the line of that motion.
        if (error.documentLine() > 0 || motion.line <= 0) throw;
        // The engine was given only the motion's text, so the error needs the line where that text
        // begins. Without a known line (0) it is passed on as it came.
        throw error.placedAt(motion.line);
    }
}

ScriptManager::Position ScriptManager::currentPosition() const {
    if (_running.empty()) return {};
    Position where = _running.back();
    if (where.line <= 0) return where;
    const int inside = _engine->currentLine();
    if (inside > 0) where.line += inside - 1;
    return where;
}

void ScriptManager::reportStoryProblem(const std::string& message) const {
    const Position where = currentPosition();
    const platform::SourcePosition place{where.document, where.line};
    platform::Diagnostics::error(platform::Diagnostics::placed(place, message), place);
}

// Widened to 64 bits so that adding 1 cannot overflow when count is at its maximum; runScript then
// limits 2147483648 to MAX_POSITION.
void ScriptManager::next() { runScript(Value::integer(static_cast<int64_t>(count) + 1)); }

void ScriptManager::reset() { count = 0; }

void ScriptManager::setXmlName(const Value& name) {
    if (name.isNullish()) return;
    std::string selected = name.toString();
    if (selected == _xmlName) return;
    // Read first: a missing or malformed document throws here, while the name, position and keys
    // are still the old ones.
    const std::shared_ptr<const MotionList> motions = motionsOf(selected);
    _xmlName = std::move(selected);
    count = 0;
    for (size_t i = 0; i < motions->size(); ++i) {
        const std::string& key = (*motions)[i].key;
        // A key carried by motions 2 and 5 ends up at 5, the same choice findMotion makes.
        if (!key.empty()) _keyDic[key] = static_cast<int32_t>(i);
    }
}

void ScriptManager::setScriptDic(const Value& table) {
    if (!table.isMap()) {
        throw std::invalid_argument(std::string("scriptDic must be a map of story documents, not ") +
                                    Value::typeName(table.type()));
    }
    // The map is shared with the caller, not copied. Cached motions may stay, because motionsOf
    // notices when a name leads to another document.
    _scriptDic = table.asMap();
}

void ScriptManager::replaceDocument(const std::string& name, const XmlDocumentPtr& document) {
    if (!document) throw std::invalid_argument("replaceDocument: the story document " + quoted(name) + " is null");
    std::shared_ptr<const MotionList> motions = readMotions(name, *document);
    _scriptDic->set(name, Value(document));
    // Stores the list just read, so motionsOf does not read the same document again.
    _documents[name] = CachedDocument{document, motions};
    if (name != _xmlName) return;
    // Emptied first, unlike in setXmlName, so that keys removed by the edit lead nowhere. Keys of
    // documents selected earlier go too.
    _keyDic.clear();
    for (size_t i = 0; i < motions->size(); ++i) {
        const std::string& key = (*motions)[i].key;
        if (!key.empty()) _keyDic[key] = static_cast<int32_t>(i);
    }
}

// setContext releases only the contexts it replaces, so the last one is released here.
ScriptManager::~ScriptManager() { platform::CycleCollector::release(_context); }

void ScriptManager::setContext(const Value& context) {
    if (!context.isMap() && !context.isObject()) {
        throw std::invalid_argument(std::string("context must be a map or an object, not ") +
                                    Value::typeName(context.type()));
    }
    // Setting the same object again must not reach the release below, which would act on a context
    // still in use.
    if (context.referenceId() == _context.referenceId()) return;
    // The dropped context takes the cycles that motions made in it along.
    const Value previous = std::exchange(_context, context);
    // By now _context holds the new value, and previous keeps the old one alive until the release
    // is done.
    platform::CycleCollector::release(previous);
}

Value ScriptManager::thisObj() const {
    if (_thisIsSelf) return Value(std::const_pointer_cast<platform::Object>(shared_from_this()));
    return _thisObj;
}

void ScriptManager::setThisObj(const Value& thisObject) {
    if (thisObject.isObject() && thisObject.asObject().get() == this) {
        _thisIsSelf = true;
        // Lets go of an object set before.
        _thisObj = Value();
        return;
    }
    if (!thisObject.isObject() && !thisObject.isMap() && !thisObject.isNullish()) {
        throw std::invalid_argument(std::string("thisObj must be an object, a map or null, not ") +
                                    Value::typeName(thisObject.type()));
    }
    _thisIsSelf = false;
    // Undefined is stored as null, so there is one form of a missing this-object.
    _thisObj = thisObject.isNullish() ? Value::null() : thisObject;
}

// Asks the table before the cache, so a name removed from the table throws even if its motions are
// still cached. A failed read stores nothing and is tried again on the next call.
std::shared_ptr<const ScriptManager::MotionList> ScriptManager::motionsOf(const std::string& name) const {
    if (!_scriptDic->has(name)) throw std::runtime_error("no story document is registered under " + quoted(name));
    const Value entry = _scriptDic->get(name);
    if (!entry.isXml()) {
        throw std::runtime_error("the story document " + quoted(name) + " is not an XML document but " +
                                 Value::typeName(entry.type()));
    }
    const XmlDocumentPtr& document = entry.asXml();
    const auto cached = _documents.find(name);
    // Owner comparison: the weak pointer keeps its control block, so a new document allocated
    // where a dropped one lived is never mistaken for it.
    if (cached != _documents.end() && !cached->second.source.owner_before(document) &&
        !document.owner_before(cached->second.source)) {
        // Neither pointer orders before the other, which means both share one control block and so
        // one document.
        return cached->second.motions;
    }
    std::shared_ptr<const MotionList> motions = readMotions(name, *document);
    _documents[name] = CachedDocument{document, motions};
    return motions;
}

std::shared_ptr<const ScriptManager::MotionList> ScriptManager::readMotions(const std::string& name,
                                                                            const XmlDocument& document) {
    const pugi::xml_document* tree = nullptr;
    try {
        tree = &document.document();
    } catch (const std::runtime_error& error) {
        std::throw_with_nested(
            std::runtime_error("the story document " + quoted(name) + " is not well-formed XML: " + error.what()));
    }
    const pugi::xml_node root = tree->document_element();
    if (std::string_view(root.name()) != "data") {
        throw std::runtime_error("the story document " + quoted(name) + " has the root element <" + root.name() +
                                 ">, not <data>");
    }
    auto motions = std::make_shared<MotionList>();
    platform::LineIndex lines(document.markup);
    // Only direct children of the root count. Other elements between motions take no number, and a
    // motion nested in one of them is not found.
    for (pugi::xml_node motion = root.child("motion"); motion; motion = motion.next_sibling("motion")) {
        const pugi::xml_node first = motion.first_child();
        // Measured from the first child rather than the tag, so that lines inside the text match
        // the document. A negative offset means pugixml cannot tell; line and column then stay 0,
        // which runScript and currentPosition treat as unknown.
        const ptrdiff_t offset = first ? first.offset_debug() : motion.offset_debug();
        Motion read{motion.attribute("key").value(), TextContent::of(motion)};
        if (offset >= 0) {
            read.line = lines.lineOf(static_cast<size_t>(offset));
            read.column = lines.columnOf(static_cast<size_t>(offset));
        }
        motions->push_back(std::move(read));
    }
    return motions;
}

// Digits win over keys: "12" is position 12 even if a motion has the key "12". With at most 9
// digits the value fits a 32-bit unsigned long, so stoul cannot throw; longer digit strings are
// looked up as keys.
std::optional<size_t> ScriptManager::findMotion(const MotionList& motions, const std::string& keyOrNumber) {
    const bool number =
        !keyOrNumber.empty() && keyOrNumber.size() <= 9 &&
        std::all_of(keyOrNumber.begin(), keyOrNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) {
        const size_t index = std::stoul(keyOrNumber);
        return index < motions.size() ? std::optional<size_t>(index) : std::nullopt;
    }
    // Counts down from size - 1 to 0 and ends at once for an empty list.
    for (size_t i = motions.size(); i-- > 0;) {
        if (motions[i].key == keyOrNumber) return i;
    }
    return std::nullopt;
}

const ClassInfo& ScriptManager::staticClassInfo() {
    // Set up and registered on the first call only. The inner object is static as well, so the
    // returned reference stays valid after the lambda ends.
    static const ClassInfo& info = []() -> const ClassInfo& {
        static ClassInfo i("engine::ScriptManager", &EventDispatcher::staticClassInfo());
        // The setter does not check the range: after count = -1, runScript without arguments
        // raises it to 0 and runs the first motion.
        i.property<ScriptManager>(
            "count", [](const ScriptManager& s) { return Value(s.count); },
            [](ScriptManager& s, const Value& v) { s.count = v.toInt32(); });
        i.property<ScriptManager>(
            "xmlName", [](const ScriptManager& s) { return Value(s.xmlName()); },
            [](ScriptManager& s, const Value& v) { s.setXmlName(v); });
        i.property<ScriptManager>(
            "scriptDic", [](const ScriptManager& s) { return Value(s.scriptDic()); },
            [](ScriptManager& s, const Value& v) { s.setScriptDic(v); });
        i.property<ScriptManager>(
            "context", [](const ScriptManager& s) { return s.context(); },
            [](ScriptManager& s, const Value& v) { s.setContext(v); });
        i.property<ScriptManager>(
            "thisObj", [](const ScriptManager& s) { return s.thisObj(); },
            [](ScriptManager& s, const Value& v) { s.setThisObj(v); });
        i.method<ScriptManager>("runScript", 0, 2, [](ScriptManager& s, const ValueList& args) {
            // Missing arguments become empty Values, which runScript reads as the next motion and
            // the same document.
            s.runScript(args.empty() ? Value() : args[0], args.size() < 2 ? Value() : args[1]);
            return Value();
        });
        i.method<ScriptManager>("next", 0, 0, [](ScriptManager& s, const ValueList&) {
            s.next();
            return Value();
        });
        i.method<ScriptManager>("reset", 0, 0, [](ScriptManager& s, const ValueList&) {
            s.reset();
            return Value();
        });
        ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

}  // namespace engine
