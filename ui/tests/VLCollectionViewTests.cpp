/*
 * Tests VLCollectionView and its header, footer and cell views against GamesSource. GamesSource
 * serves sections of games, records each section hasTitleForSection was asked about, and logs the
 * taps and long presses that reach it. The fixture makes the list with LabelledCell registered as
 * "LabelledCell" and VLCollectionHeaderView as its headers. It links the source and list through
 * weak pointers and places the list at (0, 60), 375 by 560. show swaps in new sections and
 * reloads. Layout attributes are read straight from the list; header views only exist after
 * window->updateIfNeeded.
 */
#include "WidgetTestSupport.h"
#include "kit/views/Label.h"
#include "ui/lists/VLCollectionFooterView.h"
#include "ui/lists/VLCollectionHeaderView.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/lists/VLCollectionViewCell.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/TitleText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

using kit::IndexPath;
using Kind = kit::CollectionViewFlowLayout;

// A cell with a line of text on its button, so pictures of the list show which item is which.
class LabelledCell : public VLCollectionViewCell {
public:
    // The label is inset 20 points on each side and resizes with the cell's button. Its text
    // colour falls back to black when the style sheet has none.
    explicit LabelledCell(const kit::Rect& frame)
        : VLCollectionViewCell(frame) {
        text = std::make_shared<kit::Label>();
        text->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
        text->setFrame({20, 0, frame.width() - 40, frame.height()});
        text->setTextColor(StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black()));
        button()->addSubview(text);
    }
    std::shared_ptr<kit::Label> text;
};

struct Section {
    std::string title; // empty: untitled
    size_t games = 0;
};

// Sections of games, as the home screen files them; fails the test when asked about a section the
// list does not have.
class GamesSource : public VLCollectionViewDataSource, public VLCollectionViewCellDelegate {
public:
    size_t numberOfSectionsInCollectionView(kit::CollectionView&) override { return sections.size(); }
    // Sections out of range report no items rather than indexing past the end.
    size_t collectionViewNumberOfItemsInSection(kit::CollectionView&, size_t s) override {
        return s < sections.size() ? sections[s].games : 0;
    }
    std::shared_ptr<kit::CollectionViewCell> collectionViewCellForItemAtIndexPath(kit::CollectionView& view,
                                                                                  IndexPath path) override {
        // A cell that is not a LabelledCell makes this return null.
        auto cell = std::dynamic_pointer_cast<LabelledCell>(view.dequeueReusableCell("LabelledCell", path));
        if (!cell) return nullptr;
        // Cells hold the source weakly through self, so tap and long-press callbacks come back
        // here without a reference cycle.
        cell->setDelegate(self);
        cell->text->setText("Game " + std::to_string(path.section) + "." + std::to_string(path.item));
        return cell;
    }
    std::shared_ptr<kit::CollectionReusableView>
    supplementaryView(kit::CollectionView& view, const std::string& kind, IndexPath path) override {
        // Footers are handed back as dequeued under "footer", without any setup.
        if (kind == Kind::kSectionFooter) return view.dequeueReusableSupplementaryView(kind, "footer", path);
        auto header = std::dynamic_pointer_cast<VLCollectionHeaderView>(
            view.dequeueReusableSupplementaryView(kind, "VLCollectionHeaderView", path));
        // Headers get the section's title and player1Color.
        if (header)
            header->setTitleColor(sections[path.section].title, StyleSheet::sharedInstance()->player1Color());
        return header;
    }
    bool hasTitleForSection(size_t s) override {
        // Every query is recorded before the range check, so the footer test can check all of them
        // afterwards.
        asked.push_back(s);
        if (s >= sections.size()) ADD_FAILURE() << "asked about section " << s << " of " << sections.size();
        // A section counts as titled only with a non-empty title and at least one game.
        return s < sections.size() && !sections[s].title.empty() && sections[s].games > 0;
    }
    // A quarter of the width: 375 gives 93.75, 300 gives 75 and 200 gives 50.
    double itemHeightForWidth(double width) override { return width / 4; }

    void buttonTapped(VLCollectionViewCell& cell) override { events.push_back("tap " + pathOf(cell)); }
    void longPress(VLCollectionViewCell& cell) override { events.push_back("long " + pathOf(cell)); }
    std::string pathOf(VLCollectionViewCell& cell) {
        // Requires the list to still be alive. A cell the list cannot place prints as "?".
        auto path = list.lock()->indexPathForCell(&cell);
        return path ? std::to_string(path->section) + "." + std::to_string(path->item) : "?";
    }

    std::vector<Section> sections;
    std::vector<size_t> asked;
    std::vector<std::string> events;
    std::weak_ptr<GamesSource> self;
    std::weak_ptr<VLCollectionView> list;
};

class VLCollectionViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Must be set before any cell is dequeued, since cells take their delegate from it.
        source->self = source;
        list = VLCollectionView::make(
            source, {VLCollectionView::cellClass<LabelledCell>("LabelledCell")},
            VLCollectionView::headerClass<VLCollectionHeaderView>("VLCollectionHeaderView"));
        source->list = list;
        list->setFrame({0, 60, 375, 560});
        window->addSubview(list);
    }
    void show(std::vector<Section> sections) {
        source->sections = std::move(sections);
        list->reloadData();
    }
    double footerHeight(size_t section) {
        // A section with no footer attributes counts as height 0.
        auto footer = list->layoutAttributesForSupplementaryElementOfKind(Kind::kSectionFooter, {section, 0});
        return footer ? footer->frame.height() : 0;
    }
    std::shared_ptr<VLCollectionHeaderView> headerOf(size_t section) {
        return std::dynamic_pointer_cast<VLCollectionHeaderView>(
            list->supplementaryViewForElementKind(Kind::kSectionHeader, {section, 0}));
    }
    kit::Point centreOf(IndexPath path) {
        auto frame = list->layoutAttributesForItemAtIndexPath(path)->frame;
        // Converted to window coordinates, which is where host touches are delivered.
        return list->convertPointTo(frame.center(), nullptr);
    }

    void picture(const std::string& name) {
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("ui-lists-" + name + ".png"));
    }

    std::shared_ptr<GamesSource> source = std::make_shared<GamesSource>();
    std::shared_ptr<VLCollectionView> list;
};

TEST_F(VLCollectionViewTest, FootersSeparateASectionFromTheNextTitledOneAfterTheFirstTitle) {
    struct Case {
        std::vector<bool> titled;
        std::vector<double> footers;
    };
    // A section gets a 16-point footer only when the next section is titled and some section up to
    // and including it is titled. In the first case, section 2 qualifies because section 3 is
    // titled and section 1 was. Section 0 does not, because no title comes before section 1. The
    // last section never has one.
    const Case cases[] = {
        {{false, true, false, true}, {0, 0, 16, 0}},
        {{true, true, true}, {16, 16, 0}},
        {{true, false, false}, {0, 0, 0}},
        {{false, false, true}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<Section> sections;
        for (bool titled : c.titled)
            sections.push_back({titled ? "Title" : "", 1});
        SCOPED_TRACE(::testing::PrintToString(c.titled));
        source->asked.clear();
        show(sections);
        for (size_t s = 0; s < c.footers.size(); ++s)
            EXPECT_EQ(footerHeight(s), c.footers[s]) << "section " << s;
        // The section after the last is answered by the list, never read from the data source.
        for (size_t s : source->asked)
            EXPECT_LT(s, sections.size());
    }
}

TEST_F(VLCollectionViewTest, TitledSectionsHaveHeadersAndItemsSpanTheList) {
    show({{"Your turn", 2}, {"", 1}, {"Game over", 0}, {"Waiting for opponent", 1}});
    // A header is the text height plus 16 points tall.
    const double headerHeight = VLCollectionHeaderView::textHeight() + 16;
    EXPECT_GT(VLCollectionHeaderView::textHeight(), 10);
    EXPECT_EQ(VLCollectionHeaderView::font().size(), 16);

    auto header = list->layoutAttributesForSupplementaryElementOfKind(Kind::kSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame, (kit::Rect{0, 0, 375, headerHeight}));
    EXPECT_EQ(list->layoutAttributesForItemAtIndexPath({0, 0})->frame,
              (kit::Rect{0, headerHeight, 375, 93.75}));
    // Items in a section are 10 points apart vertically.
    EXPECT_EQ(list->layoutAttributesForItemAtIndexPath({0, 1})->frame.y(), headerHeight + 93.75 + 10);
    EXPECT_FALSE(list->layoutAttributesForSupplementaryElementOfKind(Kind::kSectionHeader, {1, 0}));
    // "Game over" has a title but no games, so it gets no header.
    EXPECT_FALSE(list->layoutAttributesForSupplementaryElementOfKind(Kind::kSectionHeader, {2, 0}))
        << "a section without games has no header";
    EXPECT_TRUE(list->layoutAttributesForSupplementaryElementOfKind(Kind::kSectionHeader, {3, 0}));

    window->updateIfNeeded();
    auto shown = headerOf(0);
    ASSERT_TRUE(shown);
    // Titles are shown in capitals.
    EXPECT_EQ(shown->title(), "YOUR TURN");
    EXPECT_TRUE(shown->label()->attributedText());
    // A whole line tall, centred where the text height puts it: accents over capitals are not cut.
    const kit::Rect label = shown->label()->frame();
    EXPECT_EQ(label.minX(), 6);
    EXPECT_EQ(label.width(), 375 - 12);
    // The label is centred on half the text height, not half the header height, and is at least
    // one line tall.
    EXPECT_DOUBLE_EQ(label.midY(), VLCollectionHeaderView::textHeight() / 2);
    EXPECT_GE(label.height(), VLCollectionHeaderView::font().lineHeight());
    EXPECT_EQ(shown->reuseIdentifier(), "VLCollectionHeaderView");
    // Section 2 has a footer: section 3 is titled and section 0 was.
    auto footer = list->supplementaryViewForElementKind(Kind::kSectionFooter, {2, 0});
    ASSERT_TRUE(footer);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLCollectionFooterView>(footer));
    EXPECT_EQ(footer->reuseIdentifier(), "footer");

    list->setFrame({0, 60, 300, 560});
    // Changing the list's width relays out items at a quarter of the new width.
    EXPECT_EQ(list->layoutAttributesForItemAtIndexPath({0, 0})->frame.size, (kit::Size{300, 75}));
    EXPECT_EQ(list->visibleCells().front()->frame().size, (kit::Size{300, 75}));
}

TEST_F(VLCollectionViewTest, AHeaderTitledBeforeItHasAWidthShowsTheTitleAtItsFirstLayout) {
    auto header = std::make_shared<VLCollectionHeaderView>();
    header->setTitle(std::string("Invitations"));
    EXPECT_EQ(header->title(), "INVITATIONS");
    // With no width there is nothing to fit to, so the label stays empty until the first layout.
    EXPECT_FALSE(header->label()->attributedText()) << "nothing to fit to yet";
    header->setFrame({0, 0, 300, 40});
    window->addSubview(header);
    window->updateIfNeeded();
    ASSERT_TRUE(header->label()->attributedText());
    EXPECT_EQ(header->label()->attributedText()->string(), "INVITATIONS");
    EXPECT_TRUE(colorNear(header->color(), *StyleSheet::sharedInstance()->textColor()));

    header->setTitle(std::nullopt);
    // Setting no title clears the stored title but leaves the label's text as it was.
    EXPECT_FALSE(header->title());
    EXPECT_EQ(header->label()->attributedText()->string(), "INVITATIONS")
        << "no title leaves the label as it was";
}

TEST_F(VLCollectionViewTest, ALongHeaderTitleIsFittedToTheWholeHeaderWidth) {
    auto header = std::make_shared<VLCollectionHeaderView>(kit::Rect{0, 0, 120, 40});
    window->addSubview(header);
    window->updateIfNeeded();
    const std::string title = "Waiting for opponent";
    header->setTitle(title);
    const auto fitted =
        TitleText::subtitleAttributes(title, VLCollectionHeaderView::font().size(), header->color(), 120);
    ASSERT_TRUE(fitted && header->label()->attributedText());
    const auto& spans = header->label()->attributedText()->spans();
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().attributes, *fitted);
    EXPECT_LT(fitted->font->size(), VLCollectionHeaderView::font().size()) << "the title had to shrink";
    // The label keeps a 6-point inset on each side: 120 − 12 = 108.
    EXPECT_EQ(header->label()->frame().width(), 108);
}

TEST_F(VLCollectionViewTest, ATapReportsATapAndALongPressOnlyItsEnd) {
    show({{"Your turn", 3}});
    host->tap(centreOf({0, 1}));
    EXPECT_EQ(source->events, (std::vector<std::string>{"tap 0.1"}));

    source->events.clear();
    host->touchDown(centreOf({0, 2}));
    // 0.7 s down counts as a long press, but nothing is reported until the finger lifts.
    advance(0.7);
    EXPECT_TRUE(source->events.empty()) << "nothing before the finger lifts";
    host->touchUp(centreOf({0, 2}));
    advance(0.3);
    EXPECT_EQ(source->events, (std::vector<std::string>{"long 0.2"}));
}

TEST_F(VLCollectionViewTest, EachCellIsOneButtonFillingIt) {
    show({{"", 3}});
    auto cell = std::dynamic_pointer_cast<VLCollectionViewCell>(list->cellForItemAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_GT(cell->frame().y(), 0);
    // The cell's one button covers its whole bounds, and the cell itself is transparent.
    EXPECT_EQ(cell->button()->frame(), (kit::Rect{0, 0, cell->bounds().width(), cell->bounds().height()}));
    EXPECT_EQ(cell->backgroundColor(), kit::Color::clear());
    list->setFrame({0, 60, 200, 560});
    // After the resize, the button follows its cell to 200 by 50, the new width over 4.
    EXPECT_EQ(cell->button()->frame(), (kit::Rect{0, 0, 200, 50}));
}

TEST_F(VLCollectionViewTest, PicturesOfAListWithHeadersAndCells) {
    show({{"Invitations", 1}, {"Your turn", 2}, {"Waiting for opponent", 3}, {"Game over", 4}});
    window->updateIfNeeded();
    picture("home");
    // The second picture is taken 400 points down the list, to show headers and cells after
    // scrolling.
    list->setContentOffset({0, 400});
    picture("home-scrolled");
    EXPECT_FALSE(list->visibleCells().empty());
}

} // namespace
} // namespace velmora::test
