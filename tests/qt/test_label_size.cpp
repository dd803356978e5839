// A label sizes itself to its caption without laying the text out. Its size
// must be the one Qt's own QLabel asks for with the same font and text, for
// every font the window uses; a number caption may take a pixel or two more,
// so that a moving value keeps its label's size while its length stays.

#include <gtest/gtest.h>

#include <cmath>

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>

#include "measure/state.h"
#include "ui/qt/form1.h"
#include "ui/qt/widgets.h"

namespace {

struct LabelFont {
    const char* face;
    int pixels;
    bool bold;
    bool values;  // the font of the moving values
};

// The window's fonts: the value labels in 30 and 18 points and as created,
// the header and controls, the contact lines, the window itself.
constexpr LabelFont kFonts[] = {
    {"Arial", 40, true, true},  {"Arial", 24, true, true},    {"Arial", 25, true, false},
    {"Arial", 15, true, false}, {"Tahoma", 13, false, false}, {"Tahoma", 10, false, false},
};

// Number texts of every length and sign, with a decimal comma or point, in
// fixed and general form, ending in glyphs that reach past their advance (the
// 4 of Arial bold) and in others.
const char* const kNumbers[] = {
    "0,000",  "-0,001", "1234,567", "-1262,4", "-1262,1", "-343637652973,24", "804100437.4", "-4442753415085464064",
    "1,5E20", "1E-5",   "4",        "1",
};

// Error texts, names, and pairs that kern: always exactly as QLabel.
// clang-format off
const char* const kTexts[] = {
    "NAN", "-INF", "Anzeige4", "Anzeige 1", "Velmorix M2: USB Version 2.09 PID F2D6",
    ": USB Version 12.34 PID FF02", "USB Gerät?", "Geschwindigkeits Fehler! ", "Ref4?",
    "AV Tä 11 W.Yo f", "Kontakt: +49 (0) 1234/5678-0", "x",
};
// clang-format on

class LabelSize : public ::testing::TestWithParam<LabelFont> {};

TEST_P(LabelSize, IsWhatQtsOwnLabelAsksFor)
{
    const LabelFont& f = GetParam();
    QFont font{QString::fromLatin1(f.face)};
    font.setPixelSize(f.pixels);
    font.setBold(f.bold);

    ui::CaptionMetricsCache captionMetrics;
    QWidget parent;
    for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignRight}) {
        auto* label = new ui::TLabel(&parent, align, captionMetrics);
        label->setGeometry(100, 10, 10, 10);
        label->setFont(font);
        QLabel reference;
        reference.setFont(font);
        const auto show = [&](const char* caption) {
            const QString text = QString::fromUtf8(caption);
            reference.setText(text);
            label->setCaption(text);
            // A right-aligned label keeps its right edge, a left-aligned one its left.
            if (align == Qt::AlignRight)
                EXPECT_EQ(label->geometry().right(), 109) << caption;
            else
                EXPECT_EQ(label->x(), 100) << caption;
            EXPECT_EQ(label->height(), reference.sizeHint().height()) << caption;
            return reference.sizeHint().width();
        };
        for (const char* caption : kTexts)
            EXPECT_EQ(label->width(), show(caption)) << f.face << " " << f.pixels << " px: " << caption;

        for (const char* caption : kNumbers) {
            const int wanted = show(caption);
            EXPECT_GE(label->width(), wanted) << f.face << " " << f.pixels << " px: " << caption;
            EXPECT_LE(label->width(), wanted + 2) << f.face << " " << f.pixels << " px: " << caption;
        }

        // A moving value whose last digit turns from 1 to 4 (the same
        // advance, but the 4 reaches further in Arial bold) keeps its
        // label's size.
        const QFontMetricsF metrics(font);
        if (f.values) {
            ASSERT_EQ(metrics.horizontalAdvance(u'1'), metrics.horizontalAdvance(u'4'));
            show("1234,561");
            const QRect before = label->geometry();
            show("1234,564");
            EXPECT_EQ(label->geometry(), before) << f.face << " " << f.pixels << " px";
        }
    }
}

std::string FontName(const ::testing::TestParamInfo<LabelFont>& font)
{
    return std::string(font.param.face) + std::to_string(font.param.pixels) + (font.param.bold ? "Bold" : "");
}

INSTANTIATE_TEST_SUITE_P(WindowFonts, LabelSize, ::testing::ValuesIn(kFonts), FontName);

// A label of the window is as wide as its own font makes its caption,
// whichever of the two changed last.
TEST(LabelInTheWindow, IsAsWideAsItsFontMakesTheCaption)
{
    measure::State state;
    ui::TForm1 form{state};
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
