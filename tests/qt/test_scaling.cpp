// The Qt window at a display scaling (QT_SCALE_FACTOR; the test names the
// one it is run with in VELMORIX_TEST_SCALE): in device pixels every control
// is its row of the description scaled by the factor and rounded once, as
// the Windows window is at dpi/96; fonts, the value labels' right edge and
// the captions scale with it, and the window still opens maximised.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include "gui_support.h"
#include "measure/state.h"
#include "ui/description/description.h"
#include "ui/qt/application.h"
#include "ui/qt/form1.h"

namespace {

// The scaling as a Windows dpi: 1.25 is 120.
int AskedDpi()
{
    const char* scale = std::getenv("VELMORIX_TEST_SCALE");
    return static_cast<int>(std::lround((scale ? std::atof(scale) : 1.0) * 96));
}

// As Windows' MulDiv: to nearest, a half away from zero.
int At(int pixels96, int dpi) { return static_cast<int>(std::lround(pixels96 * static_cast<double>(dpi) / 96.0)); }

int Device(qreal logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

class ScalingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    measure::State state;
    ui::TForm1 form{state};
};

TEST_F(ScalingTest, EveryControlIsItsRowScaledInDevicePixels)
{
    const int dpi = AskedDpi();
    const qreal ratio = form.devicePixelRatioF();
    ASSERT_EQ(Device(96, ratio), dpi) << "QT_SCALE_FACTOR did not take";
    const int windowFont = At(ui::Form1Window().font.height, dpi);
    for (const ui::Control& row : ui::Form1Controls()) {
        SCOPED_TRACE(row.name);
        auto* w = form.findChild<QWidget*>(QString::fromStdString(row.name));
        ASSERT_NE(w, nullptr);
        const QRect r = w->geometry();
        const int fontHeight = row.font.face ? At(row.font.height, dpi) : windowFont;
        if (row.kind != ui::Kind::Panel) {
            EXPECT_EQ(Device(w->font().pixelSize(), ratio), fontHeight);
        }
        const QFontMetricsF metrics(w->font());
        if (row.kind == ui::Kind::Label) {
            const QString caption = static_cast<QLabel*>(w)->text();
            EXPECT_EQ(Device(r.y(), ratio), At(row.top, dpi));
            if (row.align == ui::Align::Right) {
                EXPECT_EQ(Device(r.x() + r.width(), ratio), At(row.left + row.width, dpi));
            } else {
                EXPECT_EQ(Device(r.x(), ratio), At(row.left, dpi));
            }
            EXPECT_GE(r.width(), std::floor(metrics.horizontalAdvance(caption)));
            EXPECT_GE(r.height(), std::floor(metrics.height()));
            continue;
        }
        EXPECT_EQ(Device(r.x(), ratio), At(row.left, dpi));
        EXPECT_EQ(Device(r.y(), ratio), At(row.top, dpi));
        EXPECT_EQ(Device(r.width(), ratio), At(row.width, dpi));
        EXPECT_EQ(Device(r.height(), ratio), At(row.height, dpi));
        if (row.kind == ui::Kind::Button) {
            const QString caption = static_cast<QPushButton*>(w)->text();
            EXPECT_LE(metrics.horizontalAdvance(caption) + 4, r.width());
            EXPECT_LE(metrics.height(), r.height());
        }
    }
}

TEST_F(ScalingTest, ValueTextsKeepTheirScaledRightEdge)
{
    const int dpi = AskedDpi();
    const qreal ratio = form.devicePixelRatioF();
    for (const int points : {30, 18}) {
        form.setValueFontSize(4, points);
        form.setValueCaption(4, points == 18 ? "Geschwindigkeits Fehler! " : "-12345.678");
        const QRect r = form.Anzeige[4]->geometry();
        EXPECT_EQ(Device(r.x() + r.width(), ratio), At(531, dpi)) << points;
        EXPECT_EQ(Device(form.Anzeige[4]->font().pixelSize(), ratio), At(ui::PointsToPixels(points), dpi));
    }
}

// As the program shows it (app/qt/main.cpp).
TEST_F(ScalingTest, MaximisedOverTheScreen)
{
    form.showMaximized();
    EXPECT_TRUE(WaitFor([&] { return form.isMaximized(); }));
    EXPECT_TRUE(WaitFor([&] { return form.frameGeometry().contains(form.screen()->availableGeometry()); }))
        << "window " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
}

}  // namespace
