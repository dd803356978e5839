// A label sizes itself to its caption without laying the text out: the size
// it takes must be the one Qt's own QLabel asks for with the same font and
// text, for every font the window uses and every kind of caption it shows.

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "ui/qt/widgets.h"

namespace {

struct LabelFont {
    const char* face;
    int pixels;
    bool bold;
};

// The window's fonts: the value labels in 30 and 18 points and as created,
// the header and controls, the contact lines, the window itself.
constexpr LabelFont kFonts[] = {
    {"Arial", 40, true}, {"Arial", 24, true}, {"Arial", 25, true},
    {"Arial", 15, true}, {"Tahoma", 13, false}, {"Tahoma", 10, false},
};

// Values of every length and sign, with a decimal comma or point, in fixed
// and general form; glyphs that reach past their advance at the end (the 4
// of Arial bold, the f, the comma); error texts, names and pairs that kern.
const char* const kCaptions[] = {
    "0,000", "-0,001", "1234,567", "-1262,4", "-343637652973,24", "804100437.4",
    "-4442753415085464064", "1,5E20", "1E-5", "NAN", "-INF", "Anzeige4", "Anzeige 1",
    "Velmorix M2: USB Version 2.09 PID F2D6", ": USB Version 12.34 PID FF02", "USB Gerät?",
    "Geschwindigkeits Fehler! ", "Ref4?", "AV Tä 11 W.Yo f", "Kontakt: +49 (0) 1234/5678-0", "x",
};

class LabelSize : public ::testing::TestWithParam<LabelFont> {};

TEST_P(LabelSize, IsWhatQtsOwnLabelAsksFor)
{
    const LabelFont& f = GetParam();
    QFont font{QString::fromLatin1(f.face)};
    font.setPixelSize(f.pixels);
    font.setBold(f.bold);

    QWidget parent;
    for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignRight}) {
        auto* label = new ui::TLabel(&parent, align);
        label->setGeometry(100, 10, 10, 10);
        label->setFont(font);
        QLabel reference;
        reference.setFont(font);
        for (const char* caption : kCaptions) {
            const QString text = QString::fromUtf8(caption);
            reference.setText(text);
            label->setCaption(text);
            const QSize expected = reference.sizeHint();
            EXPECT_EQ(label->size(), expected) << f.face << " " << f.pixels << " px: " << caption;
            // A right-aligned label keeps its right edge, a left-aligned one its left.
            if (align == Qt::AlignRight)
                EXPECT_EQ(label->geometry().right(), 109) << caption;
            else
                EXPECT_EQ(label->x(), 100) << caption;
        }
    }
}

std::string FontName(const ::testing::TestParamInfo<LabelFont>& font)
{
    return std::string(font.param.face) + std::to_string(font.param.pixels) + (font.param.bold ? "Bold" : "");
}

INSTANTIATE_TEST_SUITE_P(WindowFonts, LabelSize, ::testing::ValuesIn(kFonts), FontName);

}  // namespace
