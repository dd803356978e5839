// The icon files of the packages show exactly the window's icon
// (ui/description/icon.h): the PNGs that the Linux build writes for the desktop's icon
// theme, and the .ico checked in for the Windows builds' resources, both
// read back with Qt's own image readers.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include "ui/description/icon.h"

namespace {

using ui::kIconSize;

// Each pixel of the window's icon as a square block of scale x scale.
::testing::AssertionResult ShowsWindowIcon(const QImage& image, int scale)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "not readable as an image";
    if (image.width() != kIconSize * scale || image.height() != kIconSize * scale)
        return ::testing::AssertionFailure() << image.width() << " x " << image.height() << " pixels";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const measure::Colour& want =
                ui::WindowIconPixels()[static_cast<std::size_t>((y / scale) * kIconSize + x / scale)];
            const QRgb got = image.pixel(x, y);
            if (qRed(got) != want.r || qGreen(got) != want.g || qBlue(got) != want.b || qAlpha(got) != 255)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is rgba(" << qRed(got) << ", " << qGreen(got) << ", "
                       << qBlue(got) << ", " << qAlpha(got) << "), the window's icon has rgb(" << int{want.r} << ", "
                       << int{want.g} << ", " << int{want.b} << ")";
        }
    return ::testing::AssertionSuccess();
}

class HicolorIcon : public ::testing::TestWithParam<int> {};

TEST_P(HicolorIcon, ShowsTheWindowIconScaledByWholePixels)
{
    const int size = GetParam();
    const QString file = QStringLiteral(ICON_DIR "/hicolor/%1x%1/apps/velmorix-demo.png").arg(size);
    EXPECT_TRUE(ShowsWindowIcon(QImage(file, "PNG"), size / kIconSize)) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, HicolorIcon, ::testing::Values(32, 64, 128, 256));

TEST(WindowsIconFile, IsTheWindowIconIn24BitColour)
{
    const char* regenerate = "to renew it: build/packaging/velmorix-icon-files DIR, then copy "
                             "DIR/velmorix-demo.ico to packaging/";
    QFile file(QStringLiteral(CHECKED_IN_ICO));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << CHECKED_IN_ICO;
    const QByteArray bytes = file.readAll();
    // One image; 24 bits per pixel in its directory entry and in its bitmap.
    ASSERT_GE(bytes.size(), 38);
    EXPECT_EQ(bytes[4], 1) << regenerate;
    EXPECT_EQ(bytes[12], 24) << regenerate;
    EXPECT_EQ(bytes[22 + 14], 24) << regenerate;

    QImageReader reader(QStringLiteral(CHECKED_IN_ICO), "ico");
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_TRUE(ShowsWindowIcon(image, 1)) << regenerate;
}

}  // namespace
