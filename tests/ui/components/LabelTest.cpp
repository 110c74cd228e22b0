/*
 * Checks how labels, text areas and text inputs size, place and format the text field inside them,
 * and how user edits pass through that field. Components are put on a page and flushed, then both
 * the component's properties and the field's actual values are read, since a property may be
 * stored before it is applied. Setters send their notifications at once but leave the redraw to
 * the next flush, so most tests flush between a change and its check. The input tests also give
 * the inner field the focus, which typed text and keys need to reach it.
 */
#include "platform/events/KeyEvent.h"
#include "platform/events/TextInputEvent.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"
#include "ui/ZuvelTheme.h"
#include "ui/ZuvelUI.h"
#include "ui/components/Label.h"
#include "ui/components/Page.h"
#include "ui/components/TextArea.h"
#include "ui/components/TextInput.h"

#include <gtest/gtest.h>

#include "support/StageFixture.h"
#include "ui/components/Button.h"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using platform::TextField;
using ui::Component;
using ui::Label;
using ui::TextArea;
using ui::TextInput;

namespace {

// A label that counts its redraws.
class CountingLabel : public Label {
public:
    using Label::Label;
    // Grows while the label is first shown too, so a test sets it back to 0 before it counts.
    int redraws = 0;
    void redraw() override {
        ++redraws;
        Label::redraw();
    }
};

// The listener shares ownership of the counter, so reading it stays valid even after the target is
// gone, and the listener never writes to a dead variable.
std::shared_ptr<int> countEvents(platform::EventDispatcher& target, const std::string& type) {
    auto count = std::make_shared<int>(0);
    target.addEventListener(type, [count](platform::Event&) { ++*count; });
    return count;
}

class LabelTest : public testing::Test {
protected:
    // Adds `component` to a full-screen page on the stage and lets the screen settle.
    template <class T>
    std::shared_ptr<T> show(std::shared_ptr<T> component) {
        page->addChild(component);
        stage.flush();
        return component;
    }

    // Must come before `page`, whose initialiser uses this stage.
    testsupport::StageFixture stage{{.theme = std::make_shared<ui::ZuvelTheme>()}};
    std::shared_ptr<ui::Page> page = [this] {
        auto p = Component::create<ui::Page>();
        stage.stage->addChild(p);
        return p;
    }();
};

TEST_F(LabelTest, LoadingLabelIsSizedAndPlacedByItsDefaults) {
    auto label = show(Component::create<Label>("loading..."));
    const TextField& field = *label->textField;

    EXPECT_EQ(label->width(), 200);
    EXPECT_EQ(label->height(), 60);
    EXPECT_EQ(label->align(), "L");
    EXPECT_EQ(field.width(), 200);
    EXPECT_GT(field.textHeight(), 0);
    // The field is 4 pixels higher than its text, an allowance the auto-sized labels below also
    // include.
    EXPECT_EQ(field.height(), field.textHeight() + 4);
    EXPECT_EQ(field.x(), 0);
    // "L" places the field in the middle of the height. The result may end in a half pixel, as it
    // is not rounded here.
    EXPECT_DOUBLE_EQ(field.y(), (60 - field.height()) / 2);
    // The theme's label format: black, centred, sized from the 1280 × 720 screen.
    const platform::TextFormat shown = field.getTextFormat();
    EXPECT_EQ(shown.color, 0x000000u);
    // The paragraph is still centred although the align code is "L": the default code places the
    // field without touching the theme's paragraph alignment.
    EXPECT_EQ(shown.align, "center");
    EXPECT_EQ(shown.size, std::floor(720.0 / 20));
    EXPECT_EQ(shown.font, "微软雅黑");
    EXPECT_EQ(field.scaleX(), 1);
    EXPECT_EQ(field.scaleY(), 1);
}

// Labels and button captions take the toolkit's text size (a twentieth of the stage's smaller side)
// and follow it when the stage resizes; a size that was given stays.
TEST_F(LabelTest, TheToolkitsTextSizeFollowsTheStageAndAGivenSizeStays) {
    auto plain = Component::create<Label>("文字");
    auto sized = Component::create<Label>("文字");
    // Giving a size detaches the label from the stage's size, even though it is set before the
    // label is on the stage.
    sized->setSize(30);
    auto button = Component::create<ui::Button>("按钮");
    auto buttonSized = Component::create<ui::Button>("按钮");
    buttonSized->setLabelSize(30);
    for (const auto& node : std::vector<platform::DisplayNodePtr>{plain, sized, button, buttonSized})
        stage.stage->addChild(node);
    stage.flush();
    EXPECT_EQ(plain->size(), 36);
    EXPECT_EQ(button->labelSize(), 36);

    // The smaller side is now 450, and 450 / 20 = 22.5 is rounded down to 22. Before, 720 / 20
    // gave 36.
    stage.resizeStage(800, 450);
    stage.flush();
    EXPECT_EQ(plain->size(), 22);
    // The stored size alone would not show that the field was formatted again.
    EXPECT_EQ(plain->textField->defaultTextFormat().size, 22) << "and drawn at it";
    EXPECT_EQ(button->labelSize(), 22);
    EXPECT_EQ(sized->size(), 30);
    EXPECT_EQ(buttonSized->labelSize(), 30);
}

TEST_F(LabelTest, AlignCodesPlaceTheFieldAndSetTheParagraphAlignment) {
    // One align code with the place it gives the field and the alignment it gives the paragraph.
    struct Case {
        const char* code;
        const char* vertical;  // "top", "middle", "bottom", or "kept" for a code that places nothing
        const char* paragraph;
    };
    // "X" is not a known code: it is stored, the field stays where it is, and the paragraph is
    // centred.
    const std::vector<Case> cases{
        {"L", "middle", "left"},   {"TL", "top", "left"},     {"BL", "bottom", "left"}, {"T", "top", "center"},
        {"C", "middle", "center"}, {"B", "bottom", "center"}, {"R", "middle", "right"}, {"TR", "top", "right"},
        {"BR", "bottom", "right"}, {"X", "kept", "center"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto label = show(Component::create<Label>("Align"));
        label->setHeight(100);
        label->textField->setY(7);  // a mark that only an unplaced field keeps
        // For "L" the code equals the default, yet setting it must still turn the theme's centred
        // paragraph to the left.
        label->setAlign(c.code);
        stage.flush();
        const TextField& field = *label->textField;
        const std::string vertical = c.vertical;
        // For a field 40 pixels high in the 100-pixel label, the top is at 0, the middle at 30 and
        // the bottom at 60.
        const double expectedY = vertical == "top"      ? 0
                                 : vertical == "middle" ? (100 - field.height()) / 2
                                 : vertical == "bottom" ? 100 - field.height()
                                                        : 7;
        EXPECT_EQ(label->align(), c.code);
        EXPECT_DOUBLE_EQ(field.y(), expectedY);
        EXPECT_EQ(field.x(), 0);
        EXPECT_EQ(field.getTextFormat().align, c.paragraph);
        EXPECT_EQ(label->format()->align, c.paragraph);
    }
}

TEST_F(LabelTest, TwentyAppendsInOneFrameSendTwentyChangesAndRedrawOnce) {
    auto label = show(Component::create<CountingLabel>());
    auto changes = countEvents(*label, "change");
    label->redraws = 0;

    // Each append sends its change at once, while the redraws are put off and merge into one at
    // the flush.
    for (int i = 0; i < 20; ++i) label->appendText("字");
    EXPECT_EQ(*changes, 20);
    EXPECT_EQ(label->redraws, 0);
    stage.flush();
    EXPECT_EQ(label->redraws, 1);
    // Sizes are in bytes, not characters: in UTF-8 this character takes 3, so 20 of them give 60.
    EXPECT_EQ(label->text().size(), 20 * std::string("字").size());

    // Neither the same text nor an empty append changes anything.
    label->setText(label->text());
    label->appendText("");
    stage.flush();
    EXPECT_EQ(*changes, 20);
    EXPECT_EQ(label->redraws, 1);
}

TEST_F(LabelTest, AutoSizedLabelIsItsMeasuredTextPlusFourAndStaysCentred) {
    auto label = Component::create<Label>("short");
    label->setAutoSize(true);
    label->setCenterX(0);
    label->setCenterY(0);
    show(label);
    const TextField& field = *label->textField;
    EXPECT_GT(field.textWidth(), 0);
    EXPECT_EQ(label->width(), field.textWidth() + 4);
    EXPECT_EQ(label->height(), field.textHeight() + 4);
    EXPECT_EQ(field.x(), 0);
    EXPECT_EQ(field.y(), 0);
    // Centred on the 1280-pixel page and rounded to a whole pixel. A label 101 wide would give
    // 589.5 + 0.5, so x = 590.
    EXPECT_EQ(label->x(), std::floor((1280 - label->width()) / 2 + 0.5));

    // A longer text grows the label, and the anchors follow the new size in the same flush.
    const double shortWidth = label->width();
    label->setText("a much longer caption than before");
    stage.flush();
    EXPECT_GT(label->width(), shortWidth);
    EXPECT_EQ(label->width(), field.textWidth() + 4);
    EXPECT_EQ(label->x(), std::floor((1280 - label->width()) / 2 + 0.5));
    EXPECT_EQ(label->y(), std::floor((720 - label->height()) / 2 + 0.5));
}

TEST_F(LabelTest, FormatIsSharedWithTheCaller) {
    auto label = show(Component::create<Label>("colour"));
    auto format = std::make_shared<platform::TextFormat>("微软雅黑", 20, 0x112233);
    // The label keeps this very object and writes its own changes into it, so the caller sees the
    // colour and the bold set through the label. A format used for several labels would carry such
    // changes to the others.
    label->setFormat(format);
    label->setColor(0xAA0000);
    label->setBold(true);
    stage.flush();
    EXPECT_EQ(format->color, 0xAA0000u);
    EXPECT_EQ(format->bold, true);
    EXPECT_EQ(label->textField->getTextFormat().color, 0xAA0000u);
    EXPECT_EQ(label->textField->getTextFormat().size, 20);
}

TEST_F(LabelTest, FormatValuesTheFieldRefusesAreLeftOutAndTheRestApplies) {
    auto label = show(Component::create<Label>("size"));
    // Zero is no valid size and NaN no valid spacing. Each is skipped alone, so the field keeps
    // its 36 and still takes the colour set after them.
    label->setSize(0);
    label->setLetterSpacing(std::nan(""));
    label->setColor(0x123456);
    stage.flush();
    const platform::TextFormat shown = label->textField->getTextFormat();
    EXPECT_EQ(shown.size, std::floor(720.0 / 20));
    EXPECT_EQ(shown.color, 0x123456u);
}

TEST_F(LabelTest, TextAreaDefaultsWrapAndKeepLineBreaks) {
    auto area = show(Component::create<TextArea>("第一行\n第二行"));
    const TextField& field = *area->textField;
    EXPECT_EQ(area->width(), 300);
    EXPECT_EQ(area->height(), 200);
    EXPECT_EQ(area->align(), "TL");
    EXPECT_TRUE(area->wordWrap());
    EXPECT_TRUE(area->multiline());
    EXPECT_FALSE(area->autoSize());
    EXPECT_EQ(field.getTextFormat().align, "left");
    EXPECT_EQ(field.numLines(), 2);
    EXPECT_EQ(field.x(), 0);
    EXPECT_EQ(field.y(), 0);
    EXPECT_EQ(field.width(), 300);

    // A line longer than the box wraps per character.
    std::string longLine;
    // Without spaces there is no word boundary, so the line can only be broken between characters.
    for (int i = 0; i < 40; ++i) longLine += "汉";
    area->setText(longLine);
    stage.flush();
    EXPECT_GT(field.numLines(), 1);
    EXPECT_LE(field.textWidth(), 300);
}

TEST_F(LabelTest, MarginsKeepTheFieldInsideTheBox) {
    auto label = show(Component::create<Label>("margins"));
    EXPECT_EQ(label->margin(), "0,0,0,0");
    // The order is top, right, bottom, left, and spaces are accepted but not kept. The field
    // therefore starts at x = 20 and y = 4, and its width is 200 - (10 + 20) = 170.
    label->setMargin("4, 10, 6, 20");
    label->setAlign("TL");
    stage.flush();
    EXPECT_EQ(label->margin(), "4,10,6,20");
    EXPECT_EQ(label->textField->x(), 20);
    EXPECT_EQ(label->textField->y(), 4);
    EXPECT_EQ(label->textField->width(), 200 - 30);

    // Too few, too many, empty, non-numeric, negative and NaN values. One bad part refuses the
    // whole string, and the earlier margins stay in force.
    for (const char* bad : {"1,2,3", "1,2,3,x", "1,2,3,-4", "", "1,2,3,4,5", "nan,0,0,0"}) {
        label->setMargin(bad);
        EXPECT_EQ(label->margin(), "4,10,6,20") << bad;
    }
}

TEST_F(LabelTest, DataSourceAssignsPropertiesByName) {
    auto record = platform::Map::make({{"align", "BR"},
                                       {"color", 0xFF0000},
                                       {"size", 20},
                                       {"bold", true},
                                       {"wordWrap", true},
                                       {"margin", "1,2,3,4"},
                                       {"underline", "yes"},
                                       {"noSuchProperty", 1}});
    // The unknown key in the record is passed over without an exception, and the other keys still
    // apply.
    auto label = show(Component::create<Label>("data", record));
    EXPECT_EQ(label->align(), "BR");
    EXPECT_EQ(label->color(), 0xFF0000u);
    EXPECT_EQ(label->size(), 20);
    EXPECT_TRUE(label->bold());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->margin(), "1,2,3,4");
    EXPECT_FALSE(label->underline());  // a value of the wrong kind is ignored
    EXPECT_EQ(label->textField->getTextFormat().align, "right");

    auto input = Component::create<TextInput>(
        "", platform::Map::make({{"restrict", "0-9"}, {"maxChars", 4}, {"editable", false}}));
    EXPECT_EQ(input->restrict(), "0-9");
    EXPECT_EQ(input->maxChars(), 4);
    // "editable" works through its setter here, so false also changes the field's type.
    EXPECT_EQ(input->type(), "dynamic");
}

TEST_F(LabelTest, UnsizedLabelWithoutTextMeasuresZeroHigh) {
    auto label = show(Component::create<Label>());
    // NaN unsets the height, and the label then reports the height of its text, which is 0 while
    // there is none.
    label->setHeight(std::nan(""));
    EXPECT_EQ(label->height(), 0);
    label->setText("x");
    // Read without a flush: the height is measured when asked for.
    EXPECT_GT(label->height(), 0);
}

// ---- text inputs: editing by the user ----

class TextInputTest : public LabelTest {
protected:
    // The focus goes to the inner field and not to the component, because the field is what
    // receives text and keys. The input is shown first so that the field is on the stage by then.
    std::shared_ptr<TextInput> focused(std::shared_ptr<TextInput> input) {
        show(input);
        stage.stage->setFocus(input->textField.get());
        return input;
    }
};

TEST_F(TextInputTest, EditsSendOneChangeFromTheInputAndRedraw) {
    auto input = focused(Component::create<TextInput>());
    EXPECT_TRUE(input->editable());
    EXPECT_EQ(input->type(), "input");
    EXPECT_TRUE(input->selectable());
    EXPECT_TRUE(input->mouseEnabled());
    auto changes = countEvents(*input, "change");
    // Listens on the parent to catch a change event that bubbles past the input.
    auto pageChanges = countEvents(*page, "change");

    stage.stage->textInput("你好");
    EXPECT_EQ(input->text(), "你好");
    EXPECT_EQ(*changes, 1);
    EXPECT_EQ(*pageChanges, 0);  // the field's own notification stops at the input
    // Removes one whole character, not one byte.
    stage.stage->keyDown(platform::KeyEvent::BACKSPACE);
    EXPECT_EQ(input->text(), "你");
    EXPECT_EQ(*changes, 2);
    stage.flush();
    EXPECT_EQ(input->textField->getTextFormat().size, std::floor(720.0 / 20));
}

TEST_F(TextInputTest, BeforeInputNotificationComesFromTheInputAndCanBeCancelled) {
    auto input = focused(Component::create<TextInput>());
    std::vector<std::string> seen;
    bool cancel = false;
    // The listener reads `cancel` by reference, so the test can switch it on between two edits
    // without adding another listener.
    input->addEventListener(platform::TextInputEvent::TEXT_INPUT, [&](platform::Event& e) {
        EXPECT_EQ(e.target(), input.get());
        seen.push_back(static_cast<platform::TextInputEvent&>(e).text());
        // Stops the edit itself but not the notification, so "b" is recorded in `seen` and never
        // reaches the text.
        if (cancel) e.preventDefault();
    });
    stage.stage->textInput("a");
    cancel = true;
    stage.stage->textInput("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(input->text(), "a");
}

TEST_F(TextInputTest, EditableFalseMakesTheFieldDynamic) {
    auto input = focused(Component::create<TextInput>("fixed"));
    input->setEditable(false);
    EXPECT_EQ(input->type(), "dynamic");
    EXPECT_FALSE(input->editable());
    stage.stage->textInput("x");
    EXPECT_EQ(input->text(), "fixed");
    // Only known types are accepted. Anything else throws and does not fall back to a default.
    EXPECT_THROW(input->setType("readonly"), std::invalid_argument);
}

// Bad input is shown or refused cleanly: nothing throws while the screen settles and renders.
TEST_F(TextInputTest, BadInputIsShownOrRefusedCleanly) {
    // `text` is given at construction and `typed` arrives as user input, so the restriction and
    // the maximum length act on `typed`. An empty `typed` skips that step.
    struct Case {
        const char* name;
        std::string text;
        std::string typed;
        std::optional<std::string> restrict;
        int maxChars;
        std::string expected;
    };
    // "z-a" accepts the same letters as "a-z", so "abc123xyz" loses its digits and becomes
    // "abcxyz". Line breaks, including single carriage returns, must come back unchanged.
    const std::vector<Case> cases{
        {"empty text", "", "", std::nullopt, 0, ""},
        {"only line breaks", "\n\n\r\n\r", "", std::nullopt, 0, "\n\n\r\n\r"},
        {"characters the font lacks", "\U0001F9EA\uE000\u0378", "", std::nullopt, 0, "\U0001F9EA\uE000\u0378"},
        {"backwards range means the same range", "", "abc123xyz", "z-a", 0, "abcxyz"},
        {"maximum length 0 is no limit", "", std::string(500, 'k'), std::nullopt, 0, std::string(500, 'k')},
        {"maximum length 3 cuts", "", "abcdef", std::nullopt, 3, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = Component::create<TextArea>(c.text);
        // Both limits are set before the area is shown and typed into, so they already hold for
        // the first edit.
        area->setRestrict(c.restrict);
        area->setMaxChars(c.maxChars);
        focused(area);
        if (!c.typed.empty()) stage.stage->textInput(c.typed);
        stage.flush();
        EXPECT_EQ(area->text(), c.expected);
        // More than the bare 4-pixel allowance: even an empty area keeps some height for a line.
        EXPECT_GT(area->textField->height(), 4);
        EXPECT_NO_THROW(platform::Renderer().drawToPixels(*area, 300, 200));
    }

    // Line breaks alone still make lines, so this field must be higher than one with a single
    // letter.
    auto only = show(Component::create<Label>("\n\n\n"));
    auto one = show(Component::create<Label>("x"));
    EXPECT_GT(only->textField->height(), one->textField->height());

    auto input = Component::create<TextInput>();
    EXPECT_THROW(input->setMaxChars(-1), std::invalid_argument);
    // The refused value leaves the old one in place, and 0 means no limit.
    EXPECT_EQ(input->maxChars(), 0);
}

}  // namespace
