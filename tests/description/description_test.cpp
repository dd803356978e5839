// The window's description as a whole: what both front ends build from it
// must hang together (parents, names, tab path, the labels beneath).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "measure/shown.h"
#include "ui/description/description.h"

namespace {

std::vector<std::string> Names(const std::vector<const ui::Control*>& controls)
{
    std::vector<std::string> names;
    for (const ui::Control* c : controls)
        names.push_back(c->name);
    return names;
}

TEST(Description, NamesAreUniqueAndParentsComeFirstAndArePanels)
{
    std::set<std::string> seen;
    for (const ui::Control& c : ui::Form1Controls()) {
        if (!c.parent.empty()) {
            ASSERT_TRUE(seen.count(c.parent)) << c.name << " comes before its parent " << c.parent;
            EXPECT_EQ(ui::ControlNamed(c.parent).kind, ui::Kind::Panel) << c.parent;
        }
        EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice";
    }
    EXPECT_THROW(ui::ControlNamed("Anzeige9"), std::out_of_range);
}

// The Tab key's path with the reference buttons disabled, as after creation,
// is the documented one; with them enabled they join it where their tab
// positions put them.
TEST(Description, TabChainFollowsTheTabPositionsNotTheChannelOrder)
{
    std::vector<std::string> withoutReference;
    for (const std::string& name : Names(ui::TabChain()))
        if (name.rfind("ref_punkt_anfahren", 0) != 0)
            withoutReference.push_back(name);
    // clang-format off
    const std::vector<std::string> documented{
        "Nullen_1", "ce_1", "Nullen_2", "ce_2", "Nullen_3", "ce_3", "Nullen_4", "ce_4",
        "Periodenlaenge1", "Periodenlaenge8", "Periodenlaenge7", "Periodenlaenge6",
        "Periodenlaenge5", "Periodenlaenge4", "Periodenlaenge3", "Periodenlaenge2",
        "ce_8", "Nullen_8", "ce_7", "Nullen_7", "ce_6", "Nullen_6", "ce_5", "Nullen_5"};
    // clang-format on
    EXPECT_EQ(withoutReference, documented);

    const std::vector<std::string> chain = Names(ui::TabChain());
    const std::vector<std::string> start(chain.begin(), chain.begin() + 9);
    EXPECT_EQ(start, (std::vector<std::string>{"ref_punkt_anfahren1", "Nullen_1", "ce_1", "Nullen_2", "ce_2",
                                               "ref_punkt_anfahren2", "ref_punkt_anfahren3", "ref_punkt_anfahren4",
                                               "Nullen_3"}));
    EXPECT_EQ(chain.back(), "ref_punkt_anfahren5");
}

// The front ends stack a parent's children in this order, first on top:
// every label lies beneath every other control of its parent.
TEST(Description, LabelsComeLastAmongTheirSiblings)
{
    for (const char* parent : {"", "Panel12", "Panel1"}) {
        bool labelSeen = false;
        for (const ui::Control* c : ui::ChildrenInTabOrder(parent)) {
            if (c->kind == ui::Kind::Label)
                labelSeen = true;
            else
                EXPECT_FALSE(labelSeen) << c->name << " lies beneath a label in '" << parent << "'";
        }
        EXPECT_TRUE(labelSeen) << parent;
    }
}

TEST(Description, HintsShowForTheOperatorsControlsOnly)
{
    std::set<std::string> shown;
    for (const ui::Control& c : ui::Form1Controls())
        if (c.showHint) {
            EXPECT_FALSE(c.hint.empty()) << c.name;
            shown.insert(c.name);
        }
    std::set<std::string> expected{"USB_DEVICE"};
    for (int n = 1; n <= 8; ++n)
        for (const char* stem : {"Nullen_", "ce_", "Periodenlaenge"})
            expected.insert(stem + std::to_string(n));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ui::ControlNamed("Label16").hint, "Mausclick Mail schreiben");
}

// The places of the form, at 96 dpi, as both front ends put the controls
// (the window suite checks every control against its row): the panels, the
// corners of the channel rows, the reference buttons that sit a little off
// and the period-length edits of uneven width.
struct Placed {
    const char* name;
    int left, top, width, height;
};

TEST(Description, ControlsSitWhereTheFormPutsThem)
{
    const Placed places[] = {
        {"Panel12", 37, 15, 643, 60},
        {"Panel1", 29, 566, 440, 45},
        {"Nullen_1", 29, 85, 70, 23},
        {"ce_1", 111, 85, 30, 23},
        {"Fehler1", 198, 83, 25, 25},
        {"ref_punkt_anfahren1", 547, 85, 141, 23},
        {"Nullen_4", 29, 220, 70, 23},
        {"Fehler5", 198, 263, 25, 25},
        {"ref_punkt_anfahren3", 547, 176, 141, 22},
        {"ref_punkt_anfahren7", 547, 356, 141, 22},
        {"ref_punkt_anfahren8", 547, 398, 141, 24},
        {"ce_8", 111, 400, 30, 23},
        {"Periodenlaenge1", 142, 15, 30, 20},
        {"Periodenlaenge3", 215, 15, 31, 20},
        {"Periodenlaenge8", 400, 15, 31, 20},
        {"USB_DEVICE", 29, 530, 85, 18},
    };
    for (const Placed& p : places) {
        const ui::Control& c = ui::ControlNamed(p.name);
        EXPECT_EQ((std::vector<int>{c.left, c.top, c.width, c.height}),
                  (std::vector<int>{p.left, p.top, p.width, p.height}))
            << p.name;
    }
}

TEST(Description, ValueLabelsKeepTheirRightEdgeAt531)
{
    for (int n = 1; n <= 8; ++n) {
        const ui::Control& value = ui::ControlNamed("Anzeige" + std::to_string(n));
        EXPECT_EQ(value.align, ui::Align::Right);
        EXPECT_EQ(value.left + value.width, 531);
        EXPECT_EQ(value.channel, n - 1);
    }
}

// What the window is created with is what the record of what it shows
// starts from: the console reader's first record reads as the window does.
TEST(Description, TheWindowStartsAsTheRecordOfWhatItShowsStarts)
{
    const measure::Shown start = measure::StartShown();
    EXPECT_EQ(ui::ControlNamed("USB_DEVICE").caption, start.header);
    EXPECT_TRUE(ui::ControlNamed("Panel1").role == ui::Role::PeriodPanel && start.periodPanelVisible);
    for (int ch = 0; ch < measure::kChannels; ++ch) {
        const std::string n = std::to_string(ch + 1);
        const measure::ChannelShown& channel = start.channels[ch];
        const ui::Control& value = ui::ControlNamed("Anzeige" + n);
        EXPECT_EQ(value.caption, channel.text) << n;
        EXPECT_EQ(ui::PixelsToPoints(value.font.height), channel.fontSize) << n;
        EXPECT_EQ(ui::ControlNamed("Fehler" + n).colour, channel.colour) << n;
        EXPECT_EQ(ui::ControlNamed("ref_punkt_anfahren" + n).caption, channel.refCaption) << n;
        EXPECT_EQ(ui::ControlNamed("ref_punkt_anfahren" + n).enabled, channel.refEnabled) << n;
    }
}

TEST(Description, PointsAndPixelsAt96Dpi)
{
    // The window's fonts: 8, 10, 11 and 19 points; the value sizes 18 and 30.
    EXPECT_EQ(ui::PixelsToPoints(10), 8);
    EXPECT_EQ(ui::PixelsToPoints(13), 10);
    EXPECT_EQ(ui::PixelsToPoints(15), 11);
    EXPECT_EQ(ui::PixelsToPoints(25), 19);
    EXPECT_EQ(ui::PointsToPixels(19), 25);
    EXPECT_EQ(ui::PointsToPixels(18), 24);
    EXPECT_EQ(ui::PointsToPixels(30), 40);
}

}  // namespace
