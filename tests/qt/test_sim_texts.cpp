// The window over the device simulator, held to the table of simulator
// settings and channel texts that the console reader's test reads too
// (tests/support/sim_texts.tsv): both front ends show the same texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/qt/window_events.h"
#include "gui_support.h"
#include "measure/controls.h"
#include "measure/state.h"
#include "ui/qt/form1.h"

namespace {

// Table() groups the rows of the shared file by simulator settings, and the test opens a fresh
// window for each group. ShownOn() reads a channel's widgets back into a Shown, which is compared
// with the same four texts taken from a Cell. The settings travel through the environment, so they
// have to be set before the window is shown and becomes active.
struct Cell {
    int ch;  // 0..7
    QString text, status, ref, header;
};

// Simulator settings -> the cells they show, from the shared table.
std::map<std::string, std::vector<Cell>> Table()
{
    // Keyed by settings, so rows with equal settings share one window even when they are not
    // adjacent in the file.
    std::map<std::string, std::vector<Cell>> table;
    std::ifstream file(SIM_TEXTS_TABLE);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        // A line that ends in a tab yields no empty last field, so it counts one short and fails
        // here. A bad line is reported and left out, and reading goes on. Channels count from 1 in
        // the file and from 0 in a Cell: "3" becomes 2.
        if (f.size() != 6)
            ADD_FAILURE() << "not six fields: " << line;
        else
            table[f[0]].push_back({std::stoi(f[1]) - 1, QString::fromStdString(f[2]), QString::fromStdString(f[3]),
                                   QString::fromStdString(f[4]), QString::fromStdString(f[5])});
    }
    return table;
}

struct Shown {
    QString text, status, ref, header;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown ShownOn(const ui::TForm1& form, int ch)
{
    // Any colour other than exactly this green reads as "error".
    const QColor green(measure::kStatusGreen.r, measure::kStatusGreen.g, measure::kStatusGreen.b);
    return {form.Anzeige[ch]->text(), form.Fehler[ch]->colour() == green ? "ok" : "error",
            form.ref_punkt_anfahren[ch]->text(), form.USB_DEVICE->text()};
}

TEST(SimulatorTexts, WindowShowsTheSharedTable)
{
    const auto table = Table();
    // A table file that cannot be opened gives an empty map, and the loop below would then pass
    // without checking anything.
    ASSERT_FALSE(table.empty());
    for (const auto& [settings, cells] : table) {
        SCOPED_TRACE(settings);
        // The simulator reads its settings at install, that is at the
        // window's activation.
        ASSERT_EQ(setenv("QUELLVANZ_SIM", (settings + " ctl=off").c_str(), 1), 0);
        // Declared before the form, so it is destroyed after it.
        measure::State state;
        ui::TForm1 form(state);
        app::BindWindowEvents(form, state);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(state.DLL);
        const auto expected = [&](const Cell& c) { return Shown{c.text, c.status, c.ref, c.header}; };
        const auto allShown = [&] {
            for (const Cell& c : cells)
                if (!(ShownOn(form, c.ch) == expected(c)))
                    return false;
            return true;
        };
        // The result is not used: the comparisons below decide, and they name the channel and the
        // text that differ.
        WaitFor(allShown);
        for (const Cell& c : cells) {
            const Shown shown = ShownOn(form, c.ch);
            EXPECT_EQ(shown.text.toStdString(), c.text.toStdString()) << "channel " << c.ch + 1;
            EXPECT_EQ(shown.status.toStdString(), c.status.toStdString()) << "channel " << c.ch + 1;
            EXPECT_EQ(shown.ref.toStdString(), c.ref.toStdString()) << "channel " << c.ch + 1;
            EXPECT_EQ(shown.header.toStdString(), c.header.toStdString());
        }
        form.close();
    }
}

}  // namespace
