// The main window as built, whatever the toolkit: places, texts, fonts,
// hints, tab order, and the rules of the control layer (focus, auto-size,
// labels beneath, no-op writes, the error box), driven through real input as
// an operator's keyboard and mouse would drive it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "tests/window/driver.h"
#include "ui/description/description.h"

namespace {

using windowtest::Key;
using windowtest::Place;

// Checks the main window through the toolkit-neutral Driver, so the same tests serve whichever
// front end MakeDriver() comes from. Each test gets a fresh state and window, shown and active
// before its body starts. Writes go in through controls() as the program makes them, input goes
// through keys and the mouse, and the results are read back by control name. Expected values come
// from the rows of ui::Form1Controls() and from literals. Setter indices count from 0 and control
// names from 1, so index 2 is Anzeige3.
class WindowSuite : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a window
    // without the focus.
    void SetUp() override { ASSERT_TRUE(window->show()); }

    // Declared before the window, which is built on it. Members are destroyed in reverse order, so
    // the state outlives the driver.
    measure::State state;
    std::unique_ptr<windowtest::Driver> window = windowtest::MakeDriver(state);
};

// Gives failure messages a readable place, such as "29,566 440x45".
std::string Describe(const Place& p)
{
    return std::to_string(p.left) + "," + std::to_string(p.top) + " " + std::to_string(p.width) + "x" +
           std::to_string(p.height);
}

// ---------------------------------------------------------------- layout

// Every control where its row puts it, exactly, at 96 dpi. A label sizes
// itself to its caption: its anchored edge and its top are where the row
// says.
TEST_F(WindowSuite, EveryControlSitsWhereItsRowPutsIt)
{
    for (const ui::Control& c : ui::Form1Controls()) {
        // Fatal, because the place of a control that does not exist cannot be asked.
        ASSERT_TRUE(window->exists(c.name)) << c.name;
        const Place seen = window->place(c.name);
        // All but labels must match in all four numbers; a label's width and height depend on its
        // text.
        if (c.kind != ui::Kind::Label) {
            EXPECT_EQ(seen, (Place{c.left, c.top, c.width, c.height})) << c.name << " at " << Describe(seen);
            continue;
        }
        EXPECT_EQ(seen.top, c.top) << c.name << " at " << Describe(seen);
        // A right-aligned label keeps its right edge, so that edge must equal left plus width,
        // whatever the caption's length.
        if (c.align == ui::Align::Right)
            EXPECT_EQ(seen.right(), c.left + c.width) << c.name << " at " << Describe(seen);
        else
            EXPECT_EQ(seen.left, c.left) << c.name << " at " << Describe(seen);
    }
}

TEST_F(WindowSuite, TitleIconAndStartState)
{
    EXPECT_EQ(window->title(), "Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0");
    EXPECT_TRUE(window->hasIcon());
    EXPECT_FALSE(window->timerEnabled());
    for (const ui::Control& c : ui::Form1Controls()) {
        // A panel's caption is left out, since the Qt driver has no text to give for one.
        if (c.kind != ui::Kind::Panel) {
            EXPECT_EQ(window->text(c.name), c.caption) << c.name;
        }
        EXPECT_EQ(window->enabled(c.name), c.enabled) << c.name;
        EXPECT_TRUE(window->visible(c.name)) << c.name;
        // colour() means the background for a panel and the text for a label, so the same call
        // serves both fields of the row.
        if (c.colour) {
            EXPECT_EQ(window->colour(c.name), *c.colour) << c.name;
        }
        if (c.textColour) {
            EXPECT_EQ(window->colour(c.name), *c.textColour) << c.name;
        }
    }
    // The system's own texts, blanks and all.
    EXPECT_EQ(window->text("USB_DEVICE"), "USB Gerät?");
    // Literals, because the loop above would follow any change made to the rows themselves.
    // Nullen_3 has two blanks before its number.
    EXPECT_EQ(window->text("Inkrementwert_label"), "Inkrementenwert");
    EXPECT_EQ(window->text("Nullen_3"), "Nullen  3");
    EXPECT_EQ(window->text("ref_punkt_anfahren8"), "Ref8?");
    EXPECT_EQ(window->colour("Fehler1"), (measure::Colour{0, 128, 0}));
    EXPECT_EQ(window->colour("Anzeige1"), (measure::Colour{255, 0, 0}));
}

// Fonts by character height in pixels: each control's own, or the window's.
TEST_F(WindowSuite, FontsByCharacterHeight)
{
    const ui::Font& windowFont = ui::Form1Window().font;
    for (const ui::Control& c : ui::Form1Controls()) {
        if (c.kind == ui::Kind::Panel)
            continue;
        // A row without a face uses the window's font as a whole, height and weight included.
        const ui::Font& f = c.font.face ? c.font : windowFont;
        EXPECT_EQ(window->font(c.name), (windowtest::FontSeen{f.face, f.height, f.bold})) << c.name;
    }
    EXPECT_EQ(window->font("Periodenlaenge1"), (windowtest::FontSeen{"Tahoma", 10, false}));
    EXPECT_EQ(window->font("USB_DEVICE"), (windowtest::FontSeen{"Arial", 15, true}));
    EXPECT_EQ(window->font("Anzeige1").pixelHeight, 25);
    // The setter's size is in points, the height above in pixels: 19 * 96 / 72 is 25.3, which
    // gives 25.
    EXPECT_EQ(window->valueFontSize(0), 19);
    EXPECT_EQ(window->font("Label12"), (windowtest::FontSeen{"Tahoma", 13, false}));
}

// ---------------------------------------------------------------- hints

struct Hover {
    const char* name;
    const char* hint;  // empty: none shows
};

// Runs the test below once for each Hover value, each time with a new window from the base
// fixture.
class Hints : public WindowSuite, public ::testing::WithParamInterface<Hover> {};

// Only the operator's controls show a hint; labels let the mouse through,
// the header still shows its own where the mouse rests on its text.
TEST_P(Hints, ShowOnlyForTheOperatorsControls)
{
    const Hover& h = GetParam();
    window->hover(h.name);
    // A first character of zero marks a control that must show nothing.
    if (*h.hint) {
        EXPECT_TRUE(window->waitFor([&] { return window->visibleHint() == h.hint; }, 3000))
            << h.name << " shows '" << window->visibleHint() << "'";
    } else {
        // Absence can only be shown by waiting it out: 1200 ms is more than twice the 500 ms after
        // which a hint appears.
        EXPECT_FALSE(window->waitFor([&] { return !window->visibleHint().empty(); }, 1200))
            << h.name << " shows '" << window->visibleHint() << "'";
    }
    // Away from every control, so that the next hint starts afresh.
    window->moveMouseAway();
    window->waitFor([&] { return window->visibleHint().empty(); }, 3000);
}

INSTANTIATE_TEST_SUITE_P(Controls, Hints,
                         ::testing::Values(Hover{"Nullen_3", "Nullen des Zählers"},
                                           Hover{"ce_6", "Nullung wider rückgängig machen"},
                                           Hover{"USB_DEVICE", "Zeigt die Velmorix an"},
                                           Hover{"Periodenlaenge1", "Periodenlänge der Sinuskurve des Messsystems"},
                                           Hover{"Periodenlaenge2", "Periodenlänge der Sinuskutfe des Messsystems"},
                                           Hover{"Periodenlaenge8", "Periodenlänge der Sinuskutfe des Messsystems"},
                                           Hover{"Label16", ""}, Hover{"Anzeige4", ""}, Hover{"Fehler3", ""},
                                           Hover{"Inkrementwert_label", ""}, Hover{"Panel12", ""},
                                           Hover{"ref_punkt_anfahren1", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowSuite, HintsWaitAndShowAsLongAsTheWindowSays)
{
    // The first number is the wait before a hint appears, the second the time it stays, both in
    // milliseconds. The hint tests' time limits depend on the first.
    EXPECT_EQ(window->hintDelayMs(), 500);
    EXPECT_EQ(window->hintDurationMs(), 2500);
}

// ---------------------------------------------------------------- auto-size

TEST_F(WindowSuite, ValueLabelGrowsToTheLeftHeaderToTheRight)
{
    // Taken before the text grows, to show that the left edge is the one that moves.
    const int before = window->place("Anzeige3").left;
    window->controls().setValueFontSize(2, 30);
    window->controls().setValueCaption(2, "-123456.789");
    // The anchored right edge stays at 531 through both changes of size and text.
    EXPECT_EQ(window->place("Anzeige3").right(), 531);
    EXPECT_LT(window->place("Anzeige3").left, before);
    // 30 points at 96 dpi are 30 * 96 / 72 = 40 pixels; the 18 points further down give 24.
    EXPECT_EQ(window->font("Anzeige3").pixelHeight, 40);
    window->controls().setValueFontSize(2, 18);
    window->controls().setValueCaption(2, "Geschwindigkeits Fehler! ");
    EXPECT_EQ(window->place("Anzeige3").right(), 531);
    EXPECT_EQ(window->font("Anzeige3").pixelHeight, 24);

    // The header is anchored on the left, so its left edge stays at 29 and only the width may
    // change.
    const int headerWidth = window->place("USB_DEVICE").width;
    window->controls().setHeaderCaption("Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(window->place("USB_DEVICE").left, 29);
    EXPECT_GT(window->place("USB_DEVICE").width, 2 * headerWidth);
}

TEST_F(WindowSuite, ResizingMovesNothing)
{
    const Place before = window->place("Anzeige8");
    ASSERT_TRUE(window->resize(1200, 900));
    // Fatal, since unchanged places prove nothing if the window has kept its old size.
    EXPECT_EQ(window->place("Anzeige8"), before);
    EXPECT_EQ(window->place("Panel1"), (Place{29, 566, 440, 45}));
}

// ---------------------------------------------------------------- focus

TEST_F(WindowSuite, TabVisitsTheControlsInTheFormsOrder)
{
    // The starting point of the walk: the first control has the focus without any key pressed.
    EXPECT_EQ(window->focused(), "Nullen_1");
    // clang-format off
    const std::vector<std::string> expected{
        "ce_1", "Nullen_2", "ce_2", "Nullen_3", "ce_3", "Nullen_4", "ce_4",
        "Periodenlaenge1", "Periodenlaenge8", "Periodenlaenge7", "Periodenlaenge6",
        "Periodenlaenge5", "Periodenlaenge4", "Periodenlaenge3", "Periodenlaenge2",
        "ce_8", "Nullen_8", "ce_7", "Nullen_7", "ce_6", "Nullen_6", "ce_5", "Nullen_5",
        "Nullen_1"};
    // clang-format on
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        window->press(Key::Tab);
        visited.push_back(window->focused());
    }
    EXPECT_EQ(visited, expected);
    // Shift+Tab from the first control wraps backwards to the last one.
    window->press(Key::Tab, true);
    EXPECT_EQ(window->focused(), "Nullen_5");
}

TEST_F(WindowSuite, TabFromCe2ReachesAnEnabledReferenceButton)
{
    // Index 1 is ref_punkt_anfahren2. While it is disabled, Tab goes from ce_2 to Nullen_3, as the
    // full walk shows.
    window->controls().setRefEnabled(1, true);
    window->setFocus("ce_2");
    window->press(Key::Tab);
    EXPECT_EQ(window->focused(), "ref_punkt_anfahren2");
}

TEST_F(WindowSuite, HiddenPeriodPanelIsSkipped)
{
    // The panel holds all eight period edits, so Tab must pass over the whole group, from ce_4 to
    // ce_8.
    window->controls().setPeriodPanelVisible(false);
    window->setFocus("ce_4");
    window->press(Key::Tab);
    EXPECT_EQ(window->focused(), "ce_8");
}

TEST_F(WindowSuite, DisablingTheFocusedButtonLeavesTheFocusOnTheWindow)
{
    // The button starts disabled and has to be enabled before it can take the focus.
    window->controls().setRefEnabled(4, true);
    window->setFocus("ref_punkt_anfahren5");
    window->controls().setRefEnabled(4, false);
    // The focus must not pass to a neighbouring control, where the next key would act on something
    // the operator did not choose.
    EXPECT_EQ(window->focused(), "Form1");
    // From the window itself, Tab goes on to the first control again.
    window->press(Key::Tab);
    EXPECT_EQ(window->focused(), "Nullen_1");
}

TEST_F(WindowSuite, HidingThePanelOfTheFocusedEditRunsItsExitOnce)
{
    int exits = 0;
    // Checked inside the handler as well: when the exit runs, the focus has already moved to the
    // window.
    window->onExit("Periodenlaenge6", [&] {
        ++exits;
        EXPECT_EQ(window->focused(), "Form1");
    });
    window->setFocus("Periodenlaenge6");
    window->controls().setPeriodPanelVisible(false);
    // Hiding the panel and losing the focus are two events for the same edit, but the handler may
    // run only once. It has to be finished when the setter returns, since nothing is pumped in
    // between.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(window->focused(), "Form1");
    EXPECT_FALSE(window->visible("Panel1"));
}

TEST_F(WindowSuite, AnotherWindowTakingTheActivationIsNoFocusLeave)
{
    int exits = 0;
    window->onExit("Periodenlaenge3", [&] { ++exits; });
    window->setFocus("Periodenlaenge3");
    // Fatal, because the checks below mean nothing if the activation never changed.
    ASSERT_TRUE(window->switchAwayAndBack());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(window->focused(), "Periodenlaenge3");
    // A real leave, by Tab, does run it.
    window->press(Key::Tab);
    // Shows that the handler is connected, so the zero above was not simply a handler that never
    // runs.
    EXPECT_EQ(exits, 1);
}

TEST_F(WindowSuite, EditSelectsAllWhenTabbedIntoNotWhenClicked)
{
    window->controls().setPeriodText(0, "0.001");
    window->setFocus("ce_4");
    window->press(Key::Tab);
    EXPECT_EQ(window->focused(), "Periodenlaenge1");
    // The text "0.001" has five characters, so a full selection runs from 0 to 5.
    EXPECT_EQ(window->selection("Periodenlaenge1"), std::make_pair(0, 5));
    // Takes the focus out of the edit again, so that the click is a new entry and not a click into
    // an edit already in use.
    window->setFocus("ce_4");
    window->click("Periodenlaenge1");
    EXPECT_EQ(window->focused(), "Periodenlaenge1");
    // Equal ends mean a caret with nothing selected, wherever in the text the click put it.
    const auto [start, end] = window->selection("Periodenlaenge1");
    EXPECT_EQ(start, end);
}

TEST_F(WindowSuite, EnterClicksOnlyTheFocusedButtonEscapeNone)
{
    int clicks = 0;
    // All eight buttons share one counter, so a click that reached the wrong button would be
    // noticed too.
    for (int ch = 1; ch <= 8; ++ch)
        window->onClick("Nullen_" + std::to_string(ch), [&] { ++clicks; });
    window->setFocus("Nullen_2");
    window->press(Key::Return);
    EXPECT_EQ(clicks, 1);
    window->press(Key::Escape);
    EXPECT_EQ(clicks, 1);
    // This handler leaves the key as it is, so Return reaches the edit unchanged and still must
    // not click any button.
    window->onKeyPress("Periodenlaenge4", [](char16_t&) {});
    window->setFocus("Periodenlaenge4");
    window->press(Key::Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowSuite, KeyReplacedByZeroNeverReachesTheEdit)
{
    std::u16string seen;
    // The key comes by reference: the handler sees every character first, and setting it to 0
    // keeps that character from the edit.
    window->onKeyPress("Periodenlaenge5", [&](char16_t& key) {
        seen += key;
        if (key == u'x')
            key = 0;
    });
    // Emptied first, so that only typed characters are in the result.
    window->controls().setPeriodText(4, "");
    window->setFocus("Periodenlaenge5");
    window->type("1x2a");
    EXPECT_EQ(seen, u"1x2a");
    // Only the x is dropped. The a stays, because what is refused is up to the handler and not the
    // edit.
    EXPECT_EQ(window->text("Periodenlaenge5"), "12a");
}

// ---------------------------------------------------------------- labels beneath

// A value label grown over the buttons of its row lies beneath them: they
// are drawn over its text and get the click and the hint.
TEST_F(WindowSuite, AWideLabelOverAButtonNeitherHidesItNorTakesItsClickOrHint)
{
    int clicks = 0;
    window->onClick("Nullen_2", [&] { ++clicks; });
    // 30 points and 22 characters make the label wide enough. It is anchored on the right, so it
    // grows to the left across the button.
    window->controls().setValueFontSize(1, 30);
    window->controls().setValueCaption(1, "123456789012345680.000");
    const Place label = window->place("Anzeige2");
    const Place button = window->place("Nullen_2");
    // The precondition of the test: without an overlap the checks below would pass for no reason.
    ASSERT_LT(label.left, button.right()) << "the value must reach the button";
    // The pixels are read from what is painted, so the new text must be drawn first.
    ASSERT_TRUE(window->settleRedraws());
    // The label's red text shows beside the button, but not through it.
    EXPECT_GT(window->pixelsOf("Anzeige2", {255, 0, 0}, 0), 0);
    // The inset leaves out a rim of 3 pixels around the button, so only its inner area has to be
    // free of the label's red.
    EXPECT_EQ(window->pixelsOf("Nullen_2", {255, 0, 0}, 3), 0) << "the label's text shows through the button";

    window->click("Nullen_2");
    EXPECT_TRUE(window->waitFor([&] { return clicks == 1; }, 2000));
    // The pointer leaves the button after the click, so that coming back counts as a new hover and
    // starts the hint's delay again.
    window->moveMouseAway();
    window->hover("Nullen_2");
    EXPECT_TRUE(window->waitFor([&] { return window->visibleHint() == "Nullen des Zählers"; }, 3000))
        << "shows '" << window->visibleHint() << "'";
    window->moveMouseAway();
}

// ---------------------------------------------------------------- screen readers

// The names a screen reader reads through the toolkit's accessibility
// interface: a period-length edit says its channel (the one caption above
// the eight names none of them), a status panel its channel and the state
// its colour shows, following each change of it.
TEST_F(WindowSuite, ScreenReaderNamesSayTheChannelAndTheStatusState)
{
    for (int ch = 1; ch <= 8; ++ch) {
        const std::string n = std::to_string(ch);
        EXPECT_EQ(window->accessibleName("Periodenlaenge" + n), "Periodenlänge Kanal " + n);
        EXPECT_EQ(window->accessibleName("Fehler" + n), "Status Kanal " + n + ": OK");
    }
    measure::Controls& form = window->controls();
    form.setStatusColour(2, measure::kStatusRed);
    EXPECT_EQ(window->accessibleName("Fehler3"), "Status Kanal 3: Fehler");
    EXPECT_EQ(window->accessibleName("Fehler2"), "Status Kanal 2: OK");
    form.setStatusColour(2, measure::kStatusGreen);
    EXPECT_EQ(window->accessibleName("Fehler3"), "Status Kanal 3: OK");
    // The edit's text is still what it holds.
    EXPECT_EQ(window->accessibleValue("Periodenlaenge4"), "1");
}

// ---------------------------------------------------------------- no-op writes

TEST_F(WindowSuite, WritingTheSameValueCausesNoRedraw)
{
    measure::Controls& form = window->controls();
    // These first writes may repaint. They bring the window to the values that the loop then
    // repeats.
    form.setValueCaption(0, "1.000");
    form.setValueFontSize(0, 30);
    form.setStatusColour(0, measure::kStatusRed);
    // Paints left over from the writes above must be done before counting starts, or they would be
    // taken for the loop's.
    ASSERT_TRUE(window->settleRedraws());
    const auto redraws = window->countRedraws();
    // Each setter gets the value already in place, for the last five the one from the start. The
    // short pump lets a paint that was merely put off arrive and be counted.
    for (int i = 0; i < 20; ++i) {
        form.setValueCaption(0, "1.000");
        form.setValueFontSize(0, 30);
        form.setStatusColour(0, measure::kStatusRed);
        form.setRefCaption(0, "Ref1?");
        form.setRefEnabled(0, false);
        form.setHeaderCaption("USB Gerät?");
        form.setPeriodPanelVisible(true);
        form.setPeriodText(0, "1");
        window->pump(2);
    }
    EXPECT_EQ(redraws->count(), 0);
    // The counter check: a caption that really differs must cause a paint, so the zero above is
    // not due to a counter that sees nothing.
    form.setValueCaption(0, "1.001");
    EXPECT_TRUE(window->waitFor([&] { return redraws->count() > 0; }));
}

// ---------------------------------------------------------------- error display

TEST_F(WindowSuite, EscapingFailureShowsTheErrorBoxAndEndsOnlyTheHandler)
{
    // In place before the first click, because the error box needs an answer before the test can
    // go on.
    const auto boxes = window->answerBoxes();
    // Captured by reference, so the one handler can be switched between failing and finishing
    // without being set again.
    bool fail = true;
    int started = 0, finished = 0;
    window->onClick("Nullen_1", [&] {
        ++started;
        // Leaves the handler before finished is counted, so started and finished differ by one for
        // each failure.
        if (fail)
            throw common::Failure(common::kOverflow);
        ++finished;
    });
    window->click("Nullen_1");
    // Fatal, because front() below needs at least one recorded box.
    ASSERT_TRUE(window->waitFor([&] { return boxes->count() == 1; }));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    const windowtest::SeenBox& box = boxes->seen().front();
    EXPECT_EQ(box.text, "Gleitkommaüberlauf.");
    EXPECT_EQ(box.title, window->programName());
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});

    // The program goes on: the window stays, the next events are handled as
    // ever, the same handler's included, and a second failure gets its box.
    EXPECT_TRUE(window->isOpen());
    // The same button again, now without a failure: the handler must still be connected after it
    // has thrown.
    fail = false;
    window->click("Nullen_1");
    EXPECT_TRUE(window->waitFor([&] { return finished == 1; }));
    // Emptied so that the text afterwards is exactly the typed "5", which shows that keys still
    // reach an edit.
    window->controls().setPeriodText(1, "");
    window->setFocus("Periodenlaenge2");
    window->type("5");
    EXPECT_EQ(window->text("Periodenlaenge2"), "5");
    window->setFocus("Nullen_1");
    window->press(Key::Tab);
    EXPECT_EQ(window->focused(), "ce_1");
    fail = true;
    window->click("Nullen_1");
    EXPECT_TRUE(window->waitFor([&] { return boxes->count() == 2; }));
    // Three clicks reached the handler, and only the middle one ran to its end.
    EXPECT_EQ(started, 3);
    EXPECT_EQ(finished, 1);
}

}  // namespace
