// What only the Qt window has, beside the window suite (tests/window): a
// label's width, to the pixel, from Qt's own font metrics.

#include <gtest/gtest.h>

#include <cmath>

#include <QFontMetricsF>

#include "gui_support.h"
#include "measure/state.h"
#include "ui/qt/form1.h"

namespace {

class QtWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    measure::State state;
    ui::TForm1 form{state};
};

// A label is as wide as its own font makes its caption, whichever of the two
// changed last.
TEST_F(QtWindow, LabelsAreAsWideAsTheirFontMakesTheCaption)
{
    // The caption's advance in the label's font, up to the next whole pixel.
    const auto textWidth = [](const QLabel* label, const char* caption) {
        return static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(QString::fromUtf8(caption))));
    };
    // The same, widened by what its last glyph reaches past its advance.
    const auto fittingWidth = [](const QLabel* label, const char* caption) {
        const QFontMetricsF metrics(label->font());
        const QString text = QString::fromUtf8(caption);
        const qreal overhang = std::max<qreal>(0.0, -metrics.rightBearing(text.back()));
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text) + overhang));
    };
    ui::TLabel* value = form.Anzeige[2];
    form.setValueFontSize(2, 30);
    form.setValueCaption(2, "-123456.789");
    // A number caption takes the width its widest last digit would: it fits
    // whichever digit ends it, by at most a pixel or two more, and the label
    // keeps its size while only the digits change.
    const int numberWidth = value->width();
    for (const char* caption : {"-123456.789", "-123456.784", "-123456.781"}) {
        form.setValueCaption(2, caption);
        EXPECT_EQ(value->width(), numberWidth) << caption;
        EXPECT_GE(value->width(), fittingWidth(value, caption)) << caption;
        EXPECT_LE(value->width(), textWidth(value, caption) + 2) << caption;
    }

    form.setValueCaption(2, "Geschwindigkeits Fehler! ");
    form.setValueFontSize(2, 18);
    EXPECT_EQ(value->width(), textWidth(value, "Geschwindigkeits Fehler! "));

    form.setHeaderCaption("Velmorix M3: USB Version 2.09 PID F2DA");
    EXPECT_EQ(form.USB_DEVICE->width(), textWidth(form.USB_DEVICE, "Velmorix M3: USB Version 2.09 PID F2DA"));
}

}  // namespace
