/*
 * Holds the main window as constant tables and turns them into one list of Control rows. The Add
 * functions append the contact panel, header, channel rows and period panel in turn, a panel
 * before its children. Form1Controls() builds that list on its first call; the lookups by name,
 * parent and Tab path read it and hand out pointers or references into it. Two helpers convert
 * font sizes between points and pixels.
 */
#include "ui/description/description.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "measure/channels.h"

namespace ui {

namespace {

constexpr Font kWindowFont{"Tahoma", 10, false};   // 8 points
constexpr Font kControlFont{"Arial", 15, true};    // 11 points, bold
// A literal, so it has to follow kStartFontSize by hand: 19 points are (19 * 96 + 36) / 72 = 1860
// / 72 = 25 pixels.
constexpr Font kValueFont{"Arial", 25, true};      // 19 points (measure::kStartFontSize), bold
constexpr Font kContactFont{"Tahoma", 13, false};  // 10 points
constexpr measure::Colour kRed{255, 0, 0};

// One channel row: the tops of its controls. The rows lie 45 pixels apart,
// but the reference buttons of rows 3, 7 and 8 sit a little off.
struct RowPlace {
    int buttonTop;  // Nullen_N and ce_N
    int statusTop;  // FehlerN
    int valueTop;   // AnzeigeN
    int refTop;     // ref_punkt_anfahrenN
    int refHeight;
};
constexpr std::array<RowPlace, measure::kChannels> kRows{{
    {85, 83, 80, 85, 23},
    {130, 128, 125, 130, 23},
    {175, 173, 170, 176, 22},
    {220, 218, 215, 220, 23},
    {265, 263, 260, 265, 23},
    {310, 308, 305, 310, 23},
    {355, 353, 350, 356, 22},
    {400, 398, 395, 398, 24},
}};

// Tab positions among the window's children: not channel order.
struct RowTabs {
    int zero, clear, status, ref;
};
// With the two panel positions below, 12 and 17, these fill 0 to 33 without a gap or a repeat;
// equal positions would fall back to declaration order.
constexpr std::array<RowTabs, measure::kChannels> kRowTabs{{
    {1, 2, 13, 0},
    {3, 4, 14, 5},
    {8, 9, 15, 6},
    {10, 11, 16, 7},
    {32, 31, 21, 33},
    {30, 29, 20, 28},
    {25, 24, 19, 27},
    {23, 22, 18, 26},
}};
constexpr int kContactPanelTab = 12;
constexpr int kPeriodPanelTab = 17;

// The period-length edits in Panel1; the panel hands the focus on to them in
// the order 1, 8, 7, ..., 2.
struct EditPlace {
    int left, width, tab;
};
constexpr std::array<EditPlace, measure::kChannels> kEdits{{
    {142, 30, 0},
    {179, 30, 7},
    {215, 31, 6},
    {253, 30, 5},
    {290, 30, 4},
    {326, 31, 3},
    {363, 31, 2},
    {400, 31, 1},
}};
constexpr const char* kHintEdit1 = "Periodenlänge der Sinuskurve des Messsystems";
// "Sinuskutfe" (sic): the system's own text, shown as it always was.
constexpr const char* kHintEdits2To8 = "Periodenlänge der Sinuskutfe des Messsystems";

// The maker's contact details on Panel12.
struct ContactLine {
    const char* name;
    int left, top;
    const char* text;
    const char* hint;
};
// Keep() in control_events.h matches these rows by name, as their role is Plain, so a label
// renamed only here would leave its form member unassigned.
constexpr std::array<ContactLine, 6> kContacts{{
    {"Label12", 9, 8, "Velmorix GmbH", ""},
    {"Label13", 159, 8, "Am Messweg 7", ""},
    {"Label14", 256, 8, "01234 Quellstadt", ""},
    {"Label15", 377, 8, "Tel. +49 (0)1234 56789-0", ""},
    // Its hint is never shown: the label takes the hint setting of Panel12,
    // which takes the window's, which is off.
    {"Label16", 9, 28, "info@velmorix.example", "Mausclick Mail schreiben"},
    {"Label17", 256, 28, "www.velmorix.example", ""},
}};

// Leaves tabOrder at -1, the mark by which ChildrenInTabOrder() tells labels from the rest.
Control Label(std::string name, std::string parent, int left, int top, int width, int height, std::string caption,
              Font font, Align align = Align::Left)
{
    return {.name = std::move(name),
            .kind = Kind::Label,
            .parent = std::move(parent),
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .caption = std::move(caption),
            .font = font,
            .align = align};
}

Control Panel(std::string name, int left, int top, int width, int height, int tab)
{
    return {.name = std::move(name),
            .kind = Kind::Panel,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .tabOrder = tab};
}

Control Button(std::string name, Role role, int ch, int left, int top, int width, int height, std::string caption,
               std::string hint, bool enabled, int tab)
{
    // Read before the return statement, because its initialisers run in order and hint has been
    // moved from by the time showHint is set.
    const bool showHint = !hint.empty();
    return {.name = std::move(name),
            .kind = Kind::Button,
            .role = role,
            .channel = ch,
            .left = left,
            .top = top,
            .width = width,
            .height = height,
            .caption = std::move(caption),
            .font = kControlFont,
            .hint = std::move(hint),
            .showHint = showHint,
            .enabled = enabled,
            .tabOrder = tab};
}

void AddContactPanel(std::vector<Control>& out)
{
    out.push_back(Panel("Panel12", 37, 15, 643, 60, kContactPanelTab));
    for (const ContactLine& line : kContacts) {
        Control label = Label(line.name, "Panel12", line.left, line.top, 0, 16, line.text, kContactFont);
        label.hint = line.hint;
        out.push_back(label);
    }
}

void AddHeader(std::vector<Control>& out)
{
    Control header = Label("USB_DEVICE", "", 29, 530, 85, 18, measure::kNoDeviceHeader, kControlFont);
    header.role = Role::Header;
    header.hint = "Zeigt die Velmorix an";
    header.showHint = true;
    out.push_back(header);
}

void AddChannelRow(std::vector<Control>& out, int ch)
{
    // `ch` indexes the tables unchecked, so it has to lie in 0..kChannels - 1. Names and captions
    // count from 1: channel 2 yields Nullen_3 and ce_3.
    const RowPlace& row = kRows[ch];
    const RowTabs& tabs = kRowTabs[ch];
    const std::string n = std::to_string(ch + 1);

    out.push_back(Button("Nullen_" + n, Role::Zero, ch, 29, row.buttonTop, 70, 23, "Nullen  " + n, "Nullen des Zählers",
                         true, tabs.zero));
    out.push_back(Button("ce_" + n, Role::Clear, ch, 111, row.buttonTop, 30, 23, "CE",
                         "Nullung wider rückgängig machen", true, tabs.clear));

    // Keep() picks the form member by role and channel, so both have to be set; the default
    // channel of -1 would index outside the member array.
    Control status = Panel("Fehler" + n, 198, row.statusTop, 25, 25, tabs.status);
    status.role = Role::Status;
    status.channel = ch;
    status.colour = measure::kStatusGreen;
    out.push_back(status);

    // Right-aligned: grows to the left, its right edge stays at 531.
    Control value = Label("Anzeige" + n, "", 415, row.valueTop, 116, 30, measure::kChannelRows[ch].startValue,
                          kValueFont, Align::Right);
    value.role = Role::Value;
    value.channel = ch;
    value.textColour = kRed;
    out.push_back(value);

    out.push_back(Button("ref_punkt_anfahren" + n, Role::Reference, ch, 547, row.refTop, 141, row.refHeight,
                         measure::kChannelRows[ch].refUnknown, "", false, tabs.ref));
}

void AddPeriodPanel(std::vector<Control>& out)
{
    Control panel = Panel("Panel1", 29, 566, 440, 45, kPeriodPanelTab);
    panel.role = Role::PeriodPanel;
    out.push_back(panel);
    out.push_back(Label("Inkrementwert_label", "Panel1", 10, 17, 120, 18, "Inkrementenwert", kControlFont));
    for (int ch = 0; ch < measure::kChannels; ++ch) {
        const EditPlace& e = kEdits[ch];
        out.push_back({.name = "Periodenlaenge" + std::to_string(ch + 1),
                       .kind = Kind::Edit,
                       .role = Role::PeriodLength,
                       .channel = ch,
                       .parent = "Panel1",
                       .left = e.left,
                       .top = 15,
                       .width = e.width,
                       .height = 20,
                       .caption = "1",
                       .hint = ch == 0 ? kHintEdit1 : kHintEdits2To8,
                       .showHint = true,
                       .tabOrder = e.tab});
    }
}

// Must not call Form1Controls() or a lookup built on it: this runs while that function's static
// list is being initialised, and re-entering it is undefined.
std::vector<Control> BuildControls()
{
    std::vector<Control> out;
    AddContactPanel(out);
    AddHeader(out);
    for (int ch = 0; ch < measure::kChannels; ++ch)
        AddChannelRow(out, ch);
    AddPeriodPanel(out);
    return out;
}

// Walks depth first: a panel puts its children in its own place but no entry for itself, so a
// status panel, having none, adds nothing. A panel needs a non-empty name, since an empty one
// means the window and would recurse without end.
void AppendTabChain(std::string_view parent, std::vector<const Control*>& chain)
{
    for (const Control* c : ChildrenInTabOrder(parent)) {
        if (c->kind == Kind::Panel)
            AppendTabChain(c->name, chain);
        else if (c->kind == Kind::Button || c->kind == Kind::Edit)
            chain.push_back(c);
    }
}

}  // namespace

const Window& Form1Window()
{
    static const Window window{
        .name = "Form1",
        .title = "Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0",
        .clientWidth = 953,
        .clientHeight = 641,
        .font = kWindowFont,
        .hintDelayMs = 500,
        .hintDurationMs = 2500,
        .timerIntervalMs = 10,
    };
    return window;
}

const std::vector<Control>& Form1Controls()
{
    // Not changed after this first build, so pointers and references into it stay valid; adding
    // rows later could move them all.
    static const std::vector<Control> controls = BuildControls();
    return controls;
}

const Control& ControlNamed(std::string_view name)
{
    // Compares the whole name, case included, and the first match wins, so names have to stay
    // unique across the window.
    for (const Control& c : Form1Controls())
        if (c.name == name)
            return c;
    throw std::out_of_range("no control named " + std::string(name));
}

std::vector<const Control*> ChildrenInTabOrder(std::string_view parent)
{
    std::vector<const Control*> children;
    for (const Control& c : Form1Controls())
        if (c.parent == parent)
            children.push_back(&c);
    // Labels (tab position -1) go last, keeping their order.
    std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
        // Without this test the -1 of a label would sort it to the front. If just one of the two
        // is a label, a goes first exactly when b is the label; two labels compare equal, and the
        // stable sort keeps their order.
        const bool aLabel = a->tabOrder < 0, bLabel = b->tabOrder < 0;
        if (aLabel != bLabel)
            return bLabel;
        return a->tabOrder < b->tabOrder;
    });
    return children;
}

std::vector<const Control*> TabChain()
{
    std::vector<const Control*> chain;
    // Positions 0 to 2 give ref_punkt_anfahren1, Nullen_1 and ce_1; Panel1 at 17 puts in
    // Periodenlaenge1, then 8 down to 2, ahead of ce_8 at 22.
    AppendTabChain("", chain);
    return chain;
}

// Adding half the divisor before the truncating division rounds to nearest, for sizes from zero
// up: 8 points give 804 / 72 = 11 pixels.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

// Not an exact inverse: 10 pixels give 768 / 96 = 8 points, but 8 points give 11 pixels back.
int PixelsToPoints(int pixels) { return (pixels * 72 + 48) / 96; }

}  // namespace ui
