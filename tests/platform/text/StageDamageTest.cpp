// Drawing a stage by damage through long random sequences of every kind of change, text fields
// included: each frame repainted only where things changed must hold the same pixels as the whole
// tree drawn afresh.
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../render/DamageCheck.h"

using namespace damagetest;

namespace {

// Random changes of every kind that alters what a tree shows, over a pool of nodes.
class RandomChanges {
public:
    // The layer goes in first because attach() draws from _containers, which must not be empty. It
    // is not added to _nodes, so change() cannot pick it and it stays on the stage as a place
    // nodes can go.
    RandomChanges(Stage& stage, uint32_t seed) : _stage(stage), _random(seed) {
        auto layer = std::make_shared<DisplayContainer>();
        _stage.addChild(layer);
        _containers.push_back(layer);
        for (int i = 0; i < 14; ++i) attach(makeNode());
    }

    // One change; returns what it was, for the failure message.
    std::string change() {
        // Drawn before the case is chosen, even for cases that ignore it. The pool holds at least
        // 14 nodes and does not shrink, so there is one to pick; it may be off the stage at the
        // time.
        DisplayNodePtr node = pick();
        switch (below(17)) {
            case 0:
                node->setX(number(-40, 200));
                node->setY(number(-40, 160));
                return "move";
            case 1: node->setX(pickOf<double>({NaN, INF, -INF, 1e300})); return "move to a non-finite place";
            case 2: {
                // Zero flattens the node, -1 mirrors it, and 1e6 blows it up far beyond the stage.
                // number(-3, 3) is evaluated with the list, so it uses up a random value even when
                // another entry is picked.
                double s = pickOf<double>({0, 1e6, -1, 0.5, 2, 1, 1e-3, number(-3, 3)});
                node->setScaleX(s);
                node->setScaleY(below(2) ? s : number(0.2, 2));
                return "scale";
            }
            case 3: node->setRotation(number(-180, 180)); return "rotate";
            case 4: node->setVisible(!node->visible()); return "visibility";
            case 5: node->setAlpha(pickOf<double>({0, 0.3, 0.7, 1})); return "alpha";
            case 6:
                node->setColorTransform(below(2) ? ColorTransform{}
                                                 : ColorTransform{number(0, 1), 1, number(0, 1), 1, 20, 0, -10, 0});
                return "colour transform";
            case 7:
                if (below(2))
                    node->setFilters({});
                else
                    node->setFilters({std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::greyscale())});
                return "filters";
            case 8:
                if (auto* g = graphicsOf(*node)) {
                    draw(*g);
                    return "graphics";
                }
                return "none";
            case 9:
                if (auto* b = dynamic_cast<Bitmap*>(node.get())) {
                    switch (below(3)) {
                        case 0: b->setPixelData(gradient(below(60) + 1, below(40) + 1, below(256))); break;
                        case 1: b->setSmoothing(!b->smoothing()); break;
                        default:
                            if (b->pixelData()) {
                                // The pixel is written straight into the pixel data, past the
                                // bitmap's own setters, so the bitmap is then marked dirty by
                                // hand.
                                b->pixelData()->setPixel(0, 0, 0xFF00FF00);
                                b->markDirty();
                            }
                    }
                    return "bitmap";
                }
                return "none";
            case 10:
                if (auto* t = dynamic_cast<TextField*>(node.get())) {
                    switch (below(6)) {
                        // Three times in four the text is short; otherwise 400 letters overrun a
                        // box that starts at most 90 wide.
                        case 0: t->setText(below(4) ? "短句 line" : std::string(400, 'W')); break;
                        case 4: t->appendText(below(2) ? "字" : " word"); break;
                        case 5: {
                            TextFormat f;
                            f.align = pickOf<std::string>({"left", "center", "right"});
                            t->setTextFormat(f);
                            t->setWordWrap(below(2));
                            break;
                        }
                        // Units 0 to 2 exist in whatever text the field holds: the texts set here
                        // and in makeNode() are longer, and appendText only adds.
                        case 1: {
                            TextFormat f;
                            f.size = number(8, 30);
                            f.color = static_cast<uint32_t>(below(0xFFFFFF));
                            t->setTextFormat(f, 0, 2);
                            break;
                        }
                        case 2:
                            t->setType(TextField::INPUT);
                            // A field taken off the tree has no stage, so it gets its type and
                            // selection but not the focus.
                            if (t->stage()) _stage.setFocus(t);
                            t->setSelection(1, 1 + below(2));
                            break;
                        default: t->setAutoSize(below(2) ? "left" : "none"); t->setBackground(!t->background());
                    }
                    return "text";
                }
                return "none";
            case 11: attach(makeNode()); return "add";
            case 12:
                if (node->parent()) node->removeFromParent();
                return "remove";
            case 13:
                // The index runs from 0 to the child count minus one, and a lone child has no
                // other place to go.
                if (auto* parent = node->parent(); parent && parent->numChildren() > 1)
                    parent->setChildIndex(node.get(), below(parent->numChildren()));
                return "reorder";
            case 14: attach(node); return "move to another container";
            case 15: node->setScale9Grid(below(2) ? std::optional<Rect>{} : Rect{4, 4, 8, 6}); return "grid";
            default: _stage.setColor(static_cast<uint32_t>(below(0xFFFFFF))); return "stage colour";
        }
    }

private:
    static Graphics* graphicsOf(DisplayNode& node) {
        if (auto* s = dynamic_cast<Shape*>(&node)) return &s->graphics();
        if (auto* c = dynamic_cast<DisplayContainer*>(&node)) return &c->graphics();
        return nullptr;
    }

    // Registers the node for pick(), and a container also as a possible parent, but leaves
    // attaching it to the caller.
    DisplayNodePtr makeNode() {
        DisplayNodePtr node;
        switch (below(4)) {
            case 0: {
                auto c = std::make_shared<DisplayContainer>();
                draw(c->graphics());
                _containers.push_back(c);
                node = c;
                break;
            }
            case 1: {
                auto s = std::make_shared<Shape>();
                draw(s->graphics());
                node = s;
                break;
            }
            case 2:
                node = std::make_shared<Bitmap>(gradient(below(50) + 1, below(40) + 1, below(256)), below(2));
                break;
            default: {
                auto t = std::make_shared<TextField>();
                t->setText("字 text");
                t->setWidth(number(20, 90));
                t->setHeight(number(10, 40));
                t->setBorder(below(2));
                node = t;
            }
        }
        node->setX(number(0, 150));
        node->setY(number(0, 110));
        _nodes.push_back(node);
        return node;
    }

    void draw(Graphics& g) {
        // Clearing makes this a replacement: the area of the old shape has to be repainted as well
        // as that of the new one.
        g.clear();
        g.beginFill(static_cast<uint32_t>(below(0xFFFFFF)), number(0.3, 1));
        if (below(3)) g.lineStyle(pickOf<double>({0, 1, 3}), 0x202020);
        switch (below(3)) {
            case 0: g.drawRect(number(-10, 20), number(-10, 20), number(1, 40), number(1, 30)); break;
            case 1: g.drawCircle(number(0, 20), number(0, 20), number(1, 15)); break;
            default: g.drawRoundRect(0, 0, number(5, 40), number(5, 30), 6);
        }
        g.endFill();
    }

    // Puts `node` into a random container that is not inside it.
    void attach(const DisplayNodePtr& node) {
        // Without the test below a container could end up inside itself or its own descendant, a
        // loop in the tree. After eight misses the node stays where it was. With two containers,
        // the layer and the node itself, only the layer will do, so all eight tries miss about
        // once in 256.
        for (int tries = 0; tries < 8; ++tries) {
            auto& c = _containers[below(static_cast<int>(_containers.size()))];
            if (c.get() == node.get() || (dynamic_cast<DisplayContainer*>(node.get()) &&
                                          static_cast<DisplayContainer*>(node.get())->contains(c.get())))
                continue;
            c->addChild(node);
            return;
        }
    }

    DisplayNodePtr pick() { return _nodes[below(static_cast<int>(_nodes.size()))]; }
    // The distribution includes both ends, hence n - 1; below(3) gives 0, 1 or 2, and n must be at
    // least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }
    double number(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_random); }
    // T is named at the call because a list such as {0, 0.3, 0.7, 1} mixes int and double and
    // gives no single type to deduce.
    template <class T>
    T pickOf(std::initializer_list<T> values) {
        return values.begin()[below(static_cast<int>(values.size()))];
    }

    Stage& _stage;
    std::mt19937 _random;
    // Keeps removed nodes alive, so they can go on being changed off the tree and can come back
    // through attach().
    std::vector<DisplayNodePtr> _nodes;
    std::vector<std::shared_ptr<DisplayContainer>> _containers;
};

}  // namespace

TEST(Damage, RandomChangesDrawTheSameFrameAsAWholeRedraw) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Declared before the changes, which keep a reference to its stage.
        DamageCheck check(160, 120);
        RandomChanges changes(*check.stage, seed);
        ASSERT_EQ(check.frameMatches(), "") << "seed " << seed << ", first frame";
        for (int frame = 0; frame < 300; ++frame) {
            std::string what;
            // One, two, then three changes in turn before a comparison, 600 per seed, so that
            // several can share one repaint; the text lists those of the failing frame alone.
            for (int i = 0, n = 1 + frame % 3; i < n; ++i) what += changes.change() + "; ";
            ASSERT_EQ(check.frameMatches(), "") << "seed " << seed << ", frame " << frame << " after " << what;
        }
    }
}
