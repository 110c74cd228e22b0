// Editing by the user through the stage's pointer, key and text input, and what the field sends.
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/TextInputEvent.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// stage > form > field (an input field at (10, 10), 200 × 40). `changes` counts the "change"
// events that reach the form; `notices` records the field's before-input notifications as its
// own listener sees them.
struct Editing : ::testing::Test {
    StagePtr stage = Stage::make(400, 300);
    DisplayContainerPtr form = std::make_shared<DisplayContainer>();
    TextFieldPtr field = TextField::make();
    int changes = 0;
    std::vector<std::string> notices;

    // The box covers 10 to 210 across and 10 to 50 down in stage coordinates, which the pointer
    // positions in the tests rely on.
    void SetUp() override {
        field->setType(TextField::INPUT);
        field->setDefaultTextFormat(TextFormat("微软雅黑", 20, 0x000000));
        field->setX(10);
        field->setY(10);
        field->setWidth(200);
        field->setHeight(40);
        form->addChild(field);
        stage->addChild(form);
        form->addEventListener(TextField::CHANGE, [this](Event&) { ++changes; });
        field->addEventListener(TextInputEvent::TEXT_INPUT,
                                [this](Event& e) { notices.push_back(static_cast<TextInputEvent&>(e).text()); });
    }

    void press(double x, double y) {
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    // Lands two units inside the left edge. A press also places the caret, here at the start of
    // the text, so tests call this before typing or setting a selection.
    void focus() { press(12, 20); }
    void key(uint32_t code) {
        stage->keyDown(code);
        stage->keyUp(code);
    }
    // Shift goes down once and stays down through all the presses, so the selection grows from one
    // fixed end.
    void shifted(uint32_t code, int times = 1) {
        stage->keyDown(KeyEvent::SHIFT);
        for (int i = 0; i < times; ++i) key(code);
        stage->keyUp(KeyEvent::SHIFT);
    }
    void type(const std::string& text) { stage->textInput(text); }
    std::pair<int, int> selection() const { return {field->selectionBeginIndex(), field->selectionEndIndex()}; }
};

}  // namespace

// ---- focus and targeting ----

TEST_F(Editing, PressFocusesAnInputFieldAndTypingGoesThere) {
    EXPECT_EQ(stage->pointerTargetAt(100, 30), field.get());
    focus();
    EXPECT_EQ(stage->focus(), field.get());
    EXPECT_TRUE(field->hasFocus());
    type("abc");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->caretIndex(), 3);
}

TEST_F(Editing, TheBoxTakesHitsWhenItsOwnSettingIsOn) {
    // With the form's setting off, a hit can only come from the field's own. 205 is inside the
    // right edge at 210, 215 is past it.
    form->setMouseEnabled(false);
    EXPECT_EQ(stage->pointerTargetAt(205, 45), field.get()) << "anywhere in the box, even with no text there";
    EXPECT_EQ(stage->pointerTargetAt(215, 45), nullptr) << "outside the box";
    field->setMouseEnabled(false);
    EXPECT_EQ(stage->pointerTargetAt(100, 30), nullptr);
    form->setMouseEnabled(true);
    EXPECT_EQ(stage->pointerTargetAt(100, 30), form.get()) << "a field that takes no hits is its container's content";
}

TEST_F(Editing, ADynamicFieldIgnoresTheUser) {
    field->setType(TextField::DYNAMIC);
    field->setText("abc");
    focus();
    EXPECT_EQ(stage->focus(), nullptr) << "a press does not focus it";
    // Focused by the program so that the typing and the key have a field to go to; without this
    // the text would stay the same merely for want of focus.
    stage->setFocus(field.get());
    type("x");
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(changes, 0);
}

// ---- caret and keys ----

TEST_F(Editing, ArrowsHomeEndBackspaceAndDelete) {
    focus();
    type("abcd");
    key(KeyEvent::LEFT);
    key(KeyEvent::LEFT);
    EXPECT_EQ(field->caretIndex(), 2);
    type("X");
    EXPECT_EQ(field->text(), "abXcd");
    EXPECT_EQ(field->caretIndex(), 3);
    key(KeyEvent::HOME);
    EXPECT_EQ(field->caretIndex(), 0);
    key(KeyEvent::LEFT);
    EXPECT_EQ(field->caretIndex(), 0) << "stops at the start";
    key(KeyEvent::DELETE);
    EXPECT_EQ(field->text(), "bXcd");
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "bXcd") << "nothing before the caret";
    key(KeyEvent::END);
    EXPECT_EQ(field->caretIndex(), 4);
    key(KeyEvent::RIGHT);
    EXPECT_EQ(field->caretIndex(), 4) << "stops at the end";
    key(KeyEvent::DELETE);
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "bXc");
    EXPECT_EQ(field->caretIndex(), 3);
}

TEST_F(Editing, ShiftExtendsTheSelectionAndTypingReplacesIt) {
    focus();
    type("hello");
    // The caret moves from 5 to 2 while the other end stays at 5, selecting "llo".
    shifted(KeyEvent::LEFT, 3);
    EXPECT_EQ(selection(), std::make_pair(2, 5));
    EXPECT_EQ(field->caretIndex(), 2);
    key(KeyEvent::LEFT);
    EXPECT_EQ(selection(), std::make_pair(2, 2)) << "an arrow without shift collapses to the selection's start";
    // From 2 this selects "ll" (2 to 4); the two typed letters take its place and the caret
    // follows them to 4.
    shifted(KeyEvent::RIGHT, 2);
    type("LL");
    EXPECT_EQ(field->text(), "heLLo");
    EXPECT_EQ(selection(), std::make_pair(4, 4));
    shifted(KeyEvent::HOME);
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "o");
    EXPECT_EQ(field->caretIndex(), 0);
}

TEST_F(Editing, TheCaretStepsOverWholeCharacters) {
    // Password display shows one bullet per character, so it must step the same way.
    for (bool password : {false, true}) {
        SCOPED_TRACE(password ? "password display" : "plain display");
        field->setText("");
        field->setDisplayAsPassword(password);
        field->setMultiline(true);
        focus();
        type("a😀\r\nb");  // units: a, two halves, \r, \n, b
        ASSERT_EQ(field->length(), 6);
        std::vector<int> stops;
        for (int i = 0; i < 5; ++i) {
            key(KeyEvent::LEFT);
            stops.push_back(field->caretIndex());
        }
        // Starting at 6: over b to 5, over \r\n as one step to 3, over the two halves to 1, over a
        // to 0, where the fifth press stays.
        EXPECT_EQ(stops, (std::vector<int>{5, 3, 1, 0, 0}));
        // Puts the caret at 1, before the pair, so delete must remove units 1 and 2 together.
        key(KeyEvent::RIGHT);
        key(KeyEvent::DELETE);
        EXPECT_EQ(field->text(), "a\r\nb") << "both halves go together";
        field->setText("");
        type("a😀");
        key(KeyEvent::BACKSPACE);
        EXPECT_EQ(field->text(), "a") << "backspace takes the whole character";
    }
}

TEST_F(Editing, UpAndDownMoveBetweenLines) {
    field->setMultiline(true);
    field->setHeight(100);
    focus();
    // The three lines start at 0, 4 and 8, so the caret at 10 is in column 2, and going up keeps
    // it: 4 + 2 = 6, then 0 + 2 = 2.
    type("abc\rabc\rabc");
    key(KeyEvent::LEFT);
    EXPECT_EQ(field->caretIndex(), 10);
    key(KeyEvent::UP);
    EXPECT_EQ(field->caretIndex(), 6);
    key(KeyEvent::UP);
    EXPECT_EQ(field->caretIndex(), 2);
    key(KeyEvent::UP);
    EXPECT_EQ(field->caretIndex(), 0) << "from the first line to the start";
    key(KeyEvent::DOWN);
    key(KeyEvent::END);
    EXPECT_EQ(field->caretIndex(), 7) << "end of the second line, before its break";
    // Column 3 of the last line is 8 + 3 = 11, the end of the text; the second press has no line
    // below and leaves the caret there.
    key(KeyEvent::DOWN);
    key(KeyEvent::DOWN);
    EXPECT_EQ(field->caretIndex(), 11);
}

TEST_F(Editing, EnterBreaksTheLineOnlyWhenMultiline) {
    focus();
    type("ab");
    key(KeyEvent::ENTER);
    type("c\rd\ne");
    EXPECT_EQ(field->text(), "abcde") << "line breaks are dropped from a single-line field";
    field->setMultiline(true);
    key(KeyEvent::ENTER);
    type("f\rg");
    EXPECT_EQ(field->text(), "abcde\rf\rg");
    EXPECT_EQ(field->numLines(), 3);
}

TEST_F(Editing, APressPutsTheCaretAtThePointer) {
    focus();
    type("abcdef");
    press(12, 30);
    EXPECT_EQ(field->caretIndex(), 0);
    press(205, 30);
    EXPECT_EQ(field->caretIndex(), 6);
    stage->keyDown(KeyEvent::SHIFT);
    press(12, 30);
    stage->keyUp(KeyEvent::SHIFT);
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    field->setSelectable(false);
    // In a selectable field this press, made without shift, would leave an empty selection at 6.
    press(205, 30);
    EXPECT_EQ(selection(), std::make_pair(0, 6)) << "a field that is not selectable keeps its selection";
}

TEST_F(Editing, APreventedKeyIsNotHandled) {
    focus();
    type("abc");
    ListenerId id = field->addEventListener(KeyEvent::KEY_DOWN, [](Event& e) { e.preventDefault(); });
    // The listener runs before the field acts on the key; once it is removed the same key deletes
    // again, which shows that it was the cause.
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "abc");
    field->removeEventListener(id);
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(Editing, LongTextScrollsToKeepTheCaretInView) {
    focus();
    type(std::string(60, 'w'));
    const TextLayout& layout = field->layout();
    // caretRect() is in the layout's coordinates; adding the text origin, which moves as the text
    // scrolls, gives a position to compare with the box from 0 to its width.
    double caretX = field->textOrigin().x + layout.caretRect(static_cast<size_t>(field->caretIndex())).x;
    EXPECT_GT(field->textWidth(), 400);
    EXPECT_GE(caretX, 0);
    EXPECT_LE(caretX, field->width());
    key(KeyEvent::HOME);
    EXPECT_EQ(field->textOrigin().x, TextField::GUTTER) << "back at the start, nothing is scrolled";
}

// ---- what the user may enter ----

TEST_F(Editing, RestrictFiltersTypedText) {
    struct Case {
        const char* pattern;
        const char* typed;
        const char* kept;
    };
    // A leading ^ excludes what follows, a range may run backwards, and a backslash makes the
    // hyphen literal. The full stop 。 is U+3002, outside the range of the fourth row. An empty
    // pattern lets nothing through, unlike nullopt below, which lifts the restriction.
    const Case cases[] = {
        {"^0-9", "a1b2c3", "abc"},     {"a-z", "aZ9b-", "ab"},
        {"z-a", "aZ9b-", "ab"},        {"\\u4E00-\\u9FA5", "中a文。字", "中文字"},
        {"0-9\\-", "12-34x", "12-34"}, {"", "abc", ""},
    };
    for (const Case& c : cases) {
        field->setText("");
        field->setRestrict(c.pattern);
        focus();
        type(c.typed);
        EXPECT_EQ(field->text(), c.kept) << "pattern \"" << c.pattern << "\"";
    }
    field->setRestrict(std::nullopt);
    field->setText("");
    type("a1中");
    EXPECT_EQ(field->text(), "a1中") << "no restriction";
}

TEST_F(Editing, MaxCharsCutsWhatIsTyped) {
    struct Case {
        int maxChars;
        const char* before;
        int selectBegin, selectEnd;
        const char* typed;
        const char* after;
    };
    // Room is the limit minus the text that stays: "abc" with b selected keeps 2 units, so one of
    // "XY" fits. In "b😀" the b leaves one unit of two, too few for the pair, which is dropped
    // whole. A limit of 0 means no limit.
    const Case cases[] = {
        {0, "", 0, 0, "abcdef", "abcdef"}, {3, "", 0, 0, "abcdef", "abc"}, {3, "ab", 2, 2, "cd", "abc"},
        {3, "abc", 3, 3, "d", "abc"},      {3, "abc", 1, 2, "XY", "aXc"},   // the selection's room counts
        {3, "a", 1, 1, "b😀", "ab"},                                         // half a pair is never kept
        {3, "a", 1, 1, "😀b", "a😀"},        {2, "abcd", 4, 4, "e", "abcd"},  // the program's longer text stays
    };
    focus();
    for (const Case& c : cases) {
        field->setMaxChars(0);
        field->setText(c.before);
        field->setSelection(c.selectBegin, c.selectEnd);
        // Set after the text so that the last row can start with four units under a limit of 2.
        field->setMaxChars(c.maxChars);
        type(c.typed);
        EXPECT_EQ(field->text(), c.after) << "maxChars " << c.maxChars << ", typed " << c.typed << " into " << c.before;
    }
}

// ---- notifications ----

TEST_F(Editing, ABeforeInputNotificationPrecedesEachInsertion) {
    std::vector<std::string> atForm;
    form->addEventListener(TextInputEvent::TEXT_INPUT,
                           [&](Event& e) { atForm.push_back(static_cast<TextInputEvent&>(e).text()); });
    std::string textSeen;
    // Overwritten by each notification, so when it is checked it holds the text from just before
    // "中" went in.
    field->addEventListener(TextInputEvent::TEXT_INPUT, [&](Event&) { textSeen = field->text(); });
    focus();
    type("ab");
    type("中");
    EXPECT_EQ(notices, (std::vector<std::string>{"ab", "中"}));
    EXPECT_EQ(atForm, (std::vector<std::string>{"ab", "中"})) << "one notification each, bubbling";
    EXPECT_EQ(textSeen, "ab") << "sent before the insertion";
    field->setMultiline(true);
    key(KeyEvent::ENTER);
    EXPECT_EQ(notices.back(), "\r");
}

TEST_F(Editing, ACancelledNotificationInsertsNothing) {
    focus();
    type("a");
    ListenerId id = field->addEventListener(TextInputEvent::TEXT_INPUT, [](Event& e) { e.preventDefault(); });
    type("b");
    field->setMultiline(true);
    key(KeyEvent::ENTER);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(changes, 1);
    field->removeEventListener(id);
    // The field's cancelling listener is gone, so this cancel arrives on the way up; the insertion
    // has to wait until the event has finished bubbling.
    form->addEventListener(TextInputEvent::TEXT_INPUT, [](Event& e) { e.preventDefault(); });
    type("c");
    EXPECT_EQ(field->text(), "a") << "a listener further up cancels as well";
}

TEST_F(Editing, ChangeFollowsUserEditsOnly) {
    focus();
    type("abc");
    // Three letters typed in one go make one event, not three.
    EXPECT_EQ(changes, 1);
    key(KeyEvent::BACKSPACE);
    EXPECT_EQ(changes, 2);
    key(KeyEvent::LEFT);
    key(KeyEvent::HOME);
    key(KeyEvent::BACKSPACE);  // nothing to remove
    EXPECT_EQ(changes, 2);
    field->setRestrict("0-9");
    type("x");  // filtered away
    EXPECT_EQ(changes, 2);
    field->setText("program");
    field->appendText(" text");
    field->replaceText(0, 1, "P");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(field->text(), "Program text");
}

TEST_F(Editing, AListenerMayRemoveTheFieldWhileItHandlesInput) {
    focus();
    // Runs in the middle of the field's own input handling. The fixture's pointer keeps the field
    // alive, and leaving the tree takes the focus away, so the "b" typed later goes nowhere.
    form->addEventListener(TextField::CHANGE, [this](Event&) { form->removeChild(field); });
    type("a");
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(field->parent(), nullptr);
    EXPECT_EQ(stage->focus(), nullptr);
    type("b");
    EXPECT_EQ(field->text(), "a");
}

TEST_F(Editing, ProgramChangesMoveTheSelectionAlong) {
    field->setText("abcdef");
    field->setSelection(2, 4);
    // One unit becomes three ahead of the selection, so both ends move by 2 and it still covers
    // "cd"; text added after it moves nothing.
    field->replaceText(0, 1, "XYZ");
    EXPECT_EQ(selection(), std::make_pair(4, 6));
    field->appendText("!");
    EXPECT_EQ(selection(), std::make_pair(4, 6));
    // Both ends lay beyond the new length of 2 and are pulled back to it.
    field->setText("ab");
    EXPECT_EQ(selection(), std::make_pair(2, 2));
    field->setSelection(-5, 99);
    EXPECT_EQ(selection(), std::make_pair(0, 2)) << "clamped";
}
